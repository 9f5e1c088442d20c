#include "platform/LinuxDesktop.h"

#include "config/AtomicFile.h"
#include "config/Product.h"
#include "seams/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <optional>

QString TLinuxDesktop::AutostartFile() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME and its kin count only as absolute paths; a relative one is ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/autostart/meterlyn.desktop");
}

QString TLinuxDesktop::ExecArgument(const QString& program, bool alwaysQuote) {
    // Quoted always, or only when the path holds a reserved character, for readers of Exec
    // lines that take the first word as it stands (xdg-utils). Inside double quotes, `"`, "`",
    // "$" and "\" take a backslash; "%" is doubled, since it would start a field code.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = alwaysQuote;
    for (const QChar c : program)
        quote = quote || reserved.contains(c);
    QString argument;
    if (quote) {
        argument += QLatin1Char('"');
        for (const QChar c : program) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                argument += QLatin1Char('\\');
            argument += c;
        }
        argument += QLatin1Char('"');
    } else {
        argument = program;
    }
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Then the key file's own escapes of a string value, which readers undo first.
    return EntryString(argument);
}

QString TLinuxDesktop::EntryString(const QString& text) {
    QString value;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray TLinuxDesktop::AutostartEntry(const QString& program) {
    QByteArray entry = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Meterlyn\n"
                       "Comment=Live network transfer rates and usage totals in a small themed "
                       "window\n";
    entry += "Exec=" + ExecArgument(program).toUtf8() + '\n';
    entry += QByteArray("Icon=") + kApplicationId + '\n';
    entry += "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

bool TLinuxDesktop::AutostartEntryExists() {
    // A link counts as the entry too, even a broken one: it is what the session would read.
    const QFileInfo entry(AutostartFile());
    return entry.exists() || entry.isSymLink();
}

bool TLinuxDesktop::SetAutostartEntry(bool on, const QString& program) {
    const QString file = AutostartFile();
    if (!on) {
        // Removes a link itself, never what it points to. An absent entry is what was asked.
        const QFileInfo entry(file);
        if (!entry.exists() && !entry.isSymLink())
            return true;
        return QFile::remove(file);
    }
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    return WriteFileAtomically(file, AutostartEntry(program));
}

namespace {
namespace packagetype {

// A helper that runs longer than this is ended: start-up waits for it.
constexpr int kToolTimeoutMs = 3000;
// Larger files are not ours to edit.
constexpr qint64 kMaxListSize = 1024 * 1024;

// An XDG base folder from its variable, or the default below the home folder; a relative value
// is to be ignored.
QString BaseFolder(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + fallback;
}

// The file's bytes (none when there is no file); nothing when it cannot be read whole.
std::optional<QByteArray> ReadSmallFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QByteArray();
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = ReadAtMost(file, kMaxListSize);
    if (bytes.size() > kMaxListSize || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Writes only when the content differs; true when the file is (now) as wanted and was changed.
bool WriteIfChanged(const QString& path, const QByteArray& content) {
    const QFileInfo info(path);
    if (!info.isSymLink() && info.isFile() && ReadSmallFile(path) == content)
        return false;
    QDir().mkpath(info.absolutePath());
    return WriteFileAtomically(path, content);
}

// Runs a desktop database tool when it is installed, for a bounded time; its output and its
// failures are of no interest.
void RunTool(const char* name, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (program.isEmpty())
        return;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(kToolTimeoutMs))
        return;
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished(kToolTimeoutMs);
    }
}

QByteArray MimeXml() {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info "
                             "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"") +
           kPackageMimeType +
           QByteArrayLiteral("\">\n"
                             "    <comment>Darvelo Theme Package</comment>\n"
                             "    <generic-icon name=\"package-x-generic\"/>\n"
                             "    <glob pattern=\"*.dtp\"/>\n"
                             "  </mime-type>\n"
                             "</mime-info>\n");
}

// The whole menu entry, not just the file handler: it has the installed entry's name, so it
// stands in for it and the program is listed once.
QByteArray DesktopEntry(const QString& program) {
    const QString text =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Meterlyn\n"
                       "GenericName=Network Traffic Meter\n"
                       "Comment=Live network transfer rates and usage totals in a small themed "
                       "window\n") +
        QStringLiteral("Exec=") + TLinuxDesktop::ExecArgument(program, false) +
        QStringLiteral(" %f\n") + QStringLiteral("TryExec=") + TLinuxDesktop::EntryString(program) +
        QLatin1Char('\n') + QStringLiteral("Icon=") + QString::fromLatin1(kApplicationId) +
        QLatin1Char('\n') +
        QStringLiteral("Terminal=false\n"
                       "Categories=Network;Monitor;\n") +
        QStringLiteral("MimeType=") + QString::fromLatin1(kPackageMimeType) +
        QStringLiteral(";\n"
                       "Keywords=traffic;bandwidth;network;usage;download;upload;\n"
                       "StartupWMClass=meterlyn\n");
    return text.toUtf8();
}

// mimeapps.list with `entry` first among the defaults of `type`; everything else as it was.
QByteArray WithDefaultApplication(const QByteArray& list, const QByteArray& type,
                                  const QByteArray& entry) {
    QList<QByteArray> lines;
    if (!list.isEmpty())
        lines = list.split('\n');
    if (list.endsWith('\n'))
        lines.removeLast();
    const auto isGroup = [](const QByteArray& line) {
        const QByteArray t = line.trimmed();
        return t.startsWith('[') && t.endsWith(']');
    };
    qsizetype group = -1;
    for (qsizetype i = 0; i < lines.size() && group < 0; ++i)
        if (lines[i].trimmed() == "[Default Applications]")
            group = i;
    if (group < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QByteArray();
        lines << QByteArrayLiteral("[Default Applications]") << type + '=' + entry + ';';
        return lines.join('\n') + '\n';
    }
    qsizetype end = group + 1;
    while (end < lines.size() && !isGroup(lines[end]))
        ++end;
    for (qsizetype i = group + 1; i < end; ++i) {
        const qsizetype equals = lines[i].indexOf('=');
        if (equals < 0 || lines[i].left(equals).trimmed() != type)
            continue;
        QByteArray value = entry + ';';
        for (const QByteArray& other : lines[i].mid(equals + 1).split(';'))
            if (!other.trimmed().isEmpty() && other.trimmed() != entry)
                value += other.trimmed() + ';';
        lines[i] = type + '=' + value;
        return lines.join('\n') + '\n';
    }
    // After the group's last line that is not blank.
    qsizetype at = end;
    while (at > group + 1 && lines[at - 1].trimmed().isEmpty())
        --at;
    lines.insert(at, type + '=' + entry + ';');
    return lines.join('\n') + '\n';
}

} // namespace packagetype
} // namespace

void TLinuxDesktop::RegisterPackageType(const QString& program) {
    using namespace packagetype;
    const QString dataHome = BaseFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
    const QString configHome = BaseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
    const QByteArray type(kPackageMimeType);
    const QByteArray entryName = QByteArray(kApplicationId) + ".desktop";

    // The file type: *.dtp is a theme package. The database is compiled again when the type
    // changed or is not in it yet.
    const QString mime = dataHome + QStringLiteral("/mime");
    const bool typeChanged =
        WriteIfChanged(mime + QStringLiteral("/packages/meterlyn.xml"), MimeXml());
    if (typeChanged || !ReadSmallFile(mime + QStringLiteral("/globs2"))
                            .value_or(QByteArray())
                            .contains(type + ":*.dtp"))
        RunTool("update-mime-database", {mime});

    // The program that opens it. A cache of the folder's entries that is there is kept up to
    // date; none is made where desktops read the entries themselves.
    const QString applications = dataHome + QStringLiteral("/applications");
    if (WriteIfChanged(applications + QLatin1Char('/') + QString::fromLatin1(entryName),
                       DesktopEntry(program)) &&
        QFileInfo::exists(applications + QStringLiteral("/mimeinfo.cache")))
        RunTool("update-desktop-database", {applications});

    // As the default for the type. A list that is a link belongs to someone's own arrangement
    // of their settings: it is neither written through nor replaced.
    const QString list = configHome + QStringLiteral("/mimeapps.list");
    const QFileInfo listInfo(list);
    if (listInfo.isSymLink() || (listInfo.exists() && !listInfo.isFile()))
        return;
    const std::optional<QByteArray> old = ReadSmallFile(list);
    if (!old)
        return;
    const QByteArray wanted = WithDefaultApplication(*old, type, entryName);
    if (wanted != *old)
        WriteIfChanged(list, wanted);
}
