/*
 * Keeps config.ini as a list of byte lines and edits only the lines a change touches. Load parses
 * the file into lines_, recording whether it had a byte order mark and which line end it used, and
 * reuses that parse until the file's time or size changes. Find locates the first matching section
 * and key, and every read and write goes through it, so each call sees changes made on disk first.
 * Writes edit lines_ in place, Save rewrites the whole file atomically, and Changed then bumps the
 * generation and notifies the handlers.
 */
#include "config/SettingsFile.h"

#include "config/AtomicFile.h"
#include "config/DataFolder.h"
#include "seams/Clock.h"
#include "seams/FileSystem.h"
#include "seams/Messages.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {
// A NUL counts as blank too, so stray zero bytes at a line's ends are trimmed like spaces.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

QByteArray Trimmed(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool SameName(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A "[name]" line gives the section's name; other lines give an empty result.
bool SectionName(const QByteArray& line, QByteArray& name) {
    const QByteArray t = Trimmed(line);
    if (!t.startsWith('['))
        return false;
    // A "[" with no closing "]" takes the rest of the line as the name: "[net" gives "net".
    qsizetype close = t.indexOf(']');
    if (close < 0)
        close = t.size();
    name = Trimmed(t.mid(1, close - 1));
    return true;
}

bool KeyName(const QByteArray& line, QByteArray& name) {
    // The first "=" splits name from value; a line without one, or with nothing before it, is no
    // key, so Find and ReadSection skip it.
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    name = Trimmed(line.left(eq));
    return !name.isEmpty();
}

QByteArray ValueOf(const QByteArray& line) {
    QByteArray v = Trimmed(line.mid(line.indexOf('=') + 1));
    // Quotes are stripped only when both ends carry the same mark: "'5'" gives 5, while "\"5'"
    // stays as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

// Names and values are single-line: a line break inside one would corrupt the file.
QByteArray OneLine(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('\r', ' ').replace('\n', ' ');
    return bytes;
}
} // namespace

bool ParseSettingInteger(const QString& text, int& value) {
    QString t = text.trimmed();
    bool negative = false;
    // The sign comes before the base prefix, so "-$10" reads as -16.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty())
        return false;
    // Only plain digits of the chosen base reach toULongLong, so a second sign or an inner space
    // fails here; ok still catches values beyond 64 bits.
    for (const QChar c : t) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hex = base == 16 && ((c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                                        (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
        if (!digit && !hex)
            return false;
    }
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    if (!ok)
        return false;
    if (base == 16) {
        // Hexadecimal covers the full 32 bits, as a bit pattern.
        if (magnitude > 0xFFFFFFFFull)
            return false;
        const auto bits = static_cast<quint32>(magnitude);
        // "$FFFFFFFF" and "-$1" both give the pattern 0xFFFFFFFF, which is -1.
        value = static_cast<int>(negative ? 0u - bits : bits);
        return true;
    }
    // "-2147483648" is accepted while "2147483648" is refused.
    const qulonglong limit = negative ? 2147483648ull : 2147483647ull;
    if (magnitude > limit)
        return false;
    // The magnitude is negated as a 64-bit value, because 2147483648 does not fit an int before
    // negation.
    value = negative ? static_cast<int>(-static_cast<qlonglong>(magnitude))
                     : static_cast<int>(magnitude);
    return true;
}

TSettingsFile::TSettingsFile(QString fileName) : fileName_(std::move(fileName)) {}

void TSettingsFile::Load() const {
    const QFileInfo info(fileName_);
    // A link to nothing counts as present, so it takes the reading path below instead of being
    // treated as an empty file.
    const bool exists = info.exists() || info.isSymLink();
    const QDateTime time = exists ? info.lastModified() : QDateTime();
    const qint64 size = exists ? info.size() : -1;
    if (loaded_ && time == loadedTime_ && size == loadedSize_)
        return;
    // Only a reparse after an earlier load notifies handlers; the first load is not a change.
    const bool reload = loaded_;
    loaded_ = true;
    loadedTime_ = time;
    loadedSize_ = size;
    ++generation_;
    lines_.clear();
    bom_ = false;
    eol_ = "\n";
    unusable_ = false;
    QByteArray data;
    if (exists) {
        // Only a regular file of a sane size is read; anything else is refused and never
        // written over, so the user finds it as it was.
        QFile file;
        // The size is checked before reading and checked again on the data read, in case the file
        // grew in between.
        const bool opened = OpenRegularFile(file, fileName_) && file.size() <= kMaxFileSize;
        if (opened)
            data = ReadAtMost(file, kMaxFileSize);
        unusable_ = !opened || data.size() > kMaxFileSize || file.error() != QFileDevice::NoError;
        if (unusable_)
            data.clear();
    }
    if (data.startsWith("\xEF\xBB\xBF")) {
        bom_ = true;
        data.remove(0, 3);
    }
    // The line end style is taken from the first line only: for "a\r\nb\n", "\r\n" is chosen, and
    // Save writes every line with it.
    const qsizetype firstLf = data.indexOf('\n');
    if (firstLf > 0 && data[firstLf - 1] == '\r')
        eol_ = "\r\n";
    if (!data.isEmpty())
        lines_ = data.split('\n');
    // "a\nb\n" splits into "a", "b" and "", and that empty last piece is dropped, so the file's
    // final line end is not kept as an empty line.
    if (!lines_.isEmpty() && lines_.back().isEmpty())
        lines_.removeLast(); // the final line end
    for (QByteArray& line : lines_)
        if (line.endsWith('\r'))
            line.chop(1);
    if (reload)
        Changed(QString(), QString()); // changed on disk: anything may differ
}

TSettingsFile::Location TSettingsFile::Find(const QByteArray& section,
                                            const QByteArray& key) const {
    Load();
    Location at;
    QByteArray name;
    // A section header after the matching one ends the search, so a later section of the same name
    // is never read; within the first section, only the first matching key counts.
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (SectionName(lines_[i], name)) {
            if (at.sectionLine >= 0) {
                at.sectionEnd = i;
                return at;
            }
            if (SameName(name, section))
                at.sectionLine = i;
            continue;
        }
        if (at.sectionLine >= 0 && at.keyLine < 0 && !key.isEmpty() && KeyName(lines_[i], name) &&
            SameName(name, key))
            at.keyLine = i;
    }
    // The matching section runs to the end of the file.
    if (at.sectionLine >= 0)
        at.sectionEnd = lines_.size();
    return at;
}

bool TSettingsFile::Save() {
    // A file that could not be read as settings is never written over.
    if (unusable_)
        return false;
    QByteArray data;
    if (bom_)
        data += "\xEF\xBB\xBF";
    for (const QByteArray& line : std::as_const(lines_)) {
        data += line;
        data += eol_;
    }
    if (!WriteFileAtomically(fileName_, data)) {
        // Clearing loaded_ makes the next Load reparse the disk, dropping the unsaved edit in
        // lines_.
        loaded_ = false; // what is on disk is the truth again
        return false;
    }
    const QFileInfo info(fileName_);
    // Recording our own write's time and size keeps the next Load from reparsing it and reporting
    // a change on disk.
    loadedTime_ = info.lastModified();
    loadedSize_ = info.size();
    return true;
}

QString TSettingsFile::ReadString(const QString& section, const QString& key,
                                  const QString& def) const {
    const Location at = Find(section.toUtf8(), key.toUtf8());
    if (at.keyLine < 0)
        return def;
    return QString::fromUtf8(ValueOf(lines_[at.keyLine]));
}

int TSettingsFile::ReadInteger(const QString& section, const QString& key, int def) const {
    int value = def;
    if (!ParseSettingInteger(ReadString(section, key, QString()), value))
        return def;
    return value;
}

bool TSettingsFile::ReadBool(const QString& section, const QString& key, bool def) const {
    int value = 0;
    if (!ParseSettingInteger(ReadString(section, key, QString()), value))
        return def;
    return value != 0;
}

bool TSettingsFile::WriteString(const QString& section, const QString& key, const QString& value) {
    if (readOnly_)
        return false;
    const QByteArray sectionName = OneLine(section);
    const QByteArray keyName = OneLine(key);
    const QByteArray line = keyName + '=' + OneLine(value);
    const Location at = Find(sectionName, keyName);
    // This test comes after Find, because only Find's Load sets unusable_.
    if (unusable_)
        return false;
    // Values are compared after quote stripping, so a stored "\"5\"" matches a write of 5: nothing
    // is saved and no handler is told.
    if (at.keyLine >= 0 && ValueOf(lines_[at.keyLine]) == Trimmed(OneLine(value)))
        return true; // already stored: the file stays as it is
    if (at.keyLine >= 0) {
        lines_[at.keyLine] = line;
    } else if (at.sectionLine >= 0) {
        // After the section's last non-blank line, so blank separators stay where they were.
        qsizetype insert = at.sectionEnd;
        while (insert > at.sectionLine + 1 && Trimmed(lines_[insert - 1]).isEmpty())
            --insert;
        lines_.insert(insert, line);
    } else {
        // A new section is set off by one blank line, unless the file is empty or already ends
        // with a blank line.
        if (!lines_.isEmpty() && !Trimmed(lines_.back()).isEmpty())
            lines_.append(QByteArray());
        lines_.append('[' + sectionName + ']');
        lines_.append(line);
    }
    const bool saved = Save();
    // Handlers are told even when the save failed; lines_ then still holds the edit until the next
    // Load reparses the disk.
    Changed(section, key);
    return saved;
}

bool TSettingsFile::WriteInteger(const QString& section, const QString& key, int value) {
    return WriteString(section, key, QString::number(value));
}

bool TSettingsFile::WriteBool(const QString& section, const QString& key, bool value) {
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TSettingsFile::ValueExists(const QString& section, const QString& key) const {
    return Find(section.toUtf8(), key.toUtf8()).keyLine >= 0;
}

bool TSettingsFile::DeleteKey(const QString& section, const QString& key) {
    if (readOnly_)
        return false;
    const Location at = Find(section.toUtf8(), key.toUtf8());
    // A missing key counts as deleted: nothing is saved and no handler is told.
    if (at.keyLine < 0)
        return true;
    lines_.removeAt(at.keyLine);
    const bool saved = Save();
    Changed(section, key);
    return saved;
}

QStringList TSettingsFile::ReadSection(const QString& section) const {
    const Location at = Find(section.toUtf8(), QByteArray());
    QStringList keys;
    QByteArray name;
    // With no such section, sectionLine is -1 and the loop body never runs, so the list is empty.
    for (qsizetype i = at.sectionLine + 1; at.sectionLine >= 0 && i < at.sectionEnd; ++i)
        if (KeyName(lines_[i], name))
            keys.append(QString::fromUtf8(name));
    return keys;
}

QString TSettingsFile::Read(const TextSetting& s) const {
    return ReadString(s.section, s.name, QString::fromUtf8(s.defaultValue));
}
int TSettingsFile::Read(const IntSetting& s) const {
    // Only reads are clamped; Write(IntSetting) stores any value, and the next read brings it back
    // into range.
    return std::clamp(ReadInteger(s.section, s.name, s.defaultValue), s.minimum, s.maximum);
}
bool TSettingsFile::Read(const BoolSetting& s) const {
    return ReadBool(s.section, s.name, s.defaultValue);
}
bool TSettingsFile::Write(const TextSetting& s, const QString& value) {
    return WriteString(s.section, s.name, value);
}
bool TSettingsFile::Write(const IntSetting& s, int value) {
    return WriteInteger(s.section, s.name, value);
}
bool TSettingsFile::Write(const BoolSetting& s, bool value) {
    return WriteBool(s.section, s.name, value);
}

bool TSettingsFile::PerformLogs(const QString& adapterKey) const {
    // Each adapter key is a key of its own in that section, and an adapter that is not listed is
    // logged.
    return ReadBool(QString::fromLatin1(Setting::kPerformLogs), adapterKey, true);
}

quint64 TSettingsFile::Generation() const {
    Load();
    return generation_;
}

int TSettingsFile::AddChangeHandler(TChangeHandler handler) {
    return handlers_.Add(std::move(handler));
}

void TSettingsFile::RemoveChangeHandler(int id) {
    handlers_.Remove(id);
}

void TSettingsFile::Changed(const QString& section, const QString& key) const {
    // This is const because Load, itself const, calls it on a reload; generation_ is mutable for
    // that reason.
    ++generation_;
    handlers_.Notify(section, key);
}

TProgramSettings ReadProgramSettings(const TSettingsFile* settings) {
    TProgramSettings values;
    if (!settings)
        return values;
    // Read clamps these to 0..14 and 0..10, which always fit a quint8.
    values.Accuracy = static_cast<quint8>(settings->Read(Setting::accuracy));
    values.AverageData = static_cast<quint8>(settings->Read(Setting::averagedata));
    return values;
}

std::unique_ptr<TSettingsFile> OpenSettings() {
    auto settings = std::make_unique<TSettingsFile>(DataFolder() + QStringLiteral("config.ini"));
    // Each start writes the current time into "created", and a failure to write is what raises the
    // error message; the settings object is returned either way.
    if (!settings->Write(Setting::created, DateTimeToStr(Now())))
        Messages().Show(
            QStringLiteral("Config Error"),
            QStringLiteral("Meterlyn was not able to access its config file. Please ensure "
                           "that you are running with correct administrator privileges or "
                           "change data path preferences in the Settings dialog."),
            MessageIcon::Error);
    return settings;
}

bool IsFirstRun(const TSettingsFile& settings) {
    // Both keys must be present for the run to count as a later run.
    return !(settings.Exists(Setting::activeadapter) && settings.Exists(Setting::monthoffset));
}
