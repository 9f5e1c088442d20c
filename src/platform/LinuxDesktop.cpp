#include "platform/LinuxDesktop.h"

#include "config/AtomicFile.h"
#include "config/Product.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TLinuxDesktop::AutostartFile() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory specification says a relative path is to be ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/autostart/meterlyn.desktop");
}

QString TLinuxDesktop::ExecArgument(const QString& program) {
    // Inside double quotes, `"`, "`", "$" and "\" take a backslash; "%" is doubled, since it
    // would start a field code.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Then the key file's own escapes of a string value, which readers undo first.
    QString value;
    for (const QChar c : quoted) {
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

void TLinuxDesktop::RegisterPackageType(const QString&) {}
