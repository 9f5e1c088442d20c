#pragma once

#include "config/ChangeHandlers.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>

// One key of config.ini with its section, name and the default used where no other is given.
struct TextSetting {
    const char* section;
    const char* name;
    const char* defaultValue;
};
// A number is kept to the range the settings dialog offers when it is read: a value edited by
// hand into config.ini cannot take the program outside it.
struct IntSetting {
    const char* section;
    const char* name;
    int defaultValue;
    int minimum = std::numeric_limits<int>::min();
    int maximum = std::numeric_limits<int>::max();
};
struct BoolSetting {
    const char* section;
    const char* name;
    bool defaultValue;
};

// Every key the program keeps in section "settings". Section "performlogs" holds one Boolean
// per adapter key (default true), read through PerformLogs().
namespace Setting {
inline constexpr const char* kSection = "settings";
inline constexpr const char* kPerformLogs = "performlogs";

inline constexpr IntSetting accuracy{kSection, "accuracy", 2, 0, 14};
inline constexpr TextSetting activeadapter{kSection, "activeadapter", ""};
// The plain theme needs no compositor, which not every Linux desktop runs.
inline constexpr TextSetting activetheme{kSection, "activetheme", "Darvelo"};
inline constexpr BoolSetting alwaysontop{kSection, "alwaysontop", false};
inline constexpr BoolSetting autocheck{kSection, "autocheck", true};
// Traffic between two runs, read from the kernel's counters, is added to the logs at start.
inline constexpr BoolSetting catchup{kSection, "catchup", true};
inline constexpr IntSetting averagedata{kSection, "averagedata", 5, 0, 10};
inline constexpr BoolSetting clickthrough{kSection, "clickthrough", false};
inline constexpr TextSetting created{kSection, "created", ""};
inline constexpr BoolSetting cycleadapters{kSection, "cycleadapters", false};
inline constexpr IntSetting dimfactor{kSection, "dimfactor", 50, 1, 90};
inline constexpr BoolSetting dimonidle{kSection, "dimonidle", false};
inline constexpr BoolSetting dimonswitch{kSection, "dimonswitch", false};
inline constexpr BoolSetting dotrayicon{kSection, "dotrayicon", true};
inline constexpr IntSetting idleperiod{kSection, "idleperiod", 5, 1, 60};
inline constexpr BoolSetting loadonstartup{kSection, "loadonstartup", false};
inline constexpr BoolSetting logsmigrated{kSection, "logsmigrated", false};
inline constexpr BoolSetting logsmigrated2{kSection, "logsmigrated2", false};
inline constexpr BoolSetting minimizeonstart{kSection, "minimizeonstart", false};
inline constexpr IntSetting monthoffset{kSection, "monthoffset", 0, 0, 30};
inline constexpr IntSetting preferredformat{kSection, "preferredformat", 2, 0, 4};
inline constexpr BoolSetting showballoons{kSection, "showballoons", true};
inline constexpr BoolSetting showdropshadow{kSection, "showdropshadow", false};
inline constexpr BoolSetting snaptoscreen{kSection, "snaptoscreen", false};
inline constexpr TextSetting updatehost{kSection, "updatehost", ""}; // empty: kMakerHost
// Screen coordinates: far beyond any desktop, yet safe to add a window's size to.
inline constexpr IntSetting x{kSection, "x", 0, -1000000, 1000000};
inline constexpr IntSetting y{kSection, "y", 0, -1000000, 1000000};
} // namespace Setting

// config.ini with the semantics of Windows profile files: section and key names are compared
// without regard to case, the first match wins, values are kept as text. Every write goes to
// disk at once by atomic replace, unless the value is already stored; the lines it does not
// touch (comments, blank lines, unknown sections) are kept byte for byte. The parsed file is
// reused until the file on disk changes.
class TSettingsFile {
public:
    // A larger config.ini is refused: it is not ours, and reading it would cost seconds.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    // Called after a value changed: with its section and key, or with two empty texts when the
    // file changed on disk and anything may have changed.
    using TChangeHandler = std::function<void(const QString& section, const QString& key)>;

    explicit TSettingsFile(QString fileName);
    TSettingsFile(const TSettingsFile&) = delete;
    TSettingsFile& operator=(const TSettingsFile&) = delete;

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal after "0x" or "$"; anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Any integer other than 0 is true; text that is not an integer gives the default.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Each returns false when the file could not be written.
    [[nodiscard]] bool WriteString(const QString& section, const QString& key,
                                   const QString& value);
    [[nodiscard]] bool WriteInteger(const QString& section, const QString& key, int value);
    [[nodiscard]] bool WriteBool(const QString& section, const QString& key, bool value);

    bool ValueExists(const QString& section, const QString& key) const;
    bool DeleteKey(const QString& section, const QString& key);
    // The key names of the first section of that name, in file order.
    QStringList ReadSection(const QString& section) const;

    QString Read(const TextSetting& s) const;
    int Read(const IntSetting& s) const;
    bool Read(const BoolSetting& s) const;
    [[nodiscard]] bool Write(const TextSetting& s, const QString& value);
    [[nodiscard]] bool Write(const IntSetting& s, int value);
    [[nodiscard]] bool Write(const BoolSetting& s, bool value);
    bool Exists(const TextSetting& s) const { return ValueExists(s.section, s.name); }
    bool Exists(const IntSetting& s) const { return ValueExists(s.section, s.name); }
    bool Exists(const BoolSetting& s) const { return ValueExists(s.section, s.name); }

    // Whether the traffic of an adapter is recorded in its usage log.
    bool PerformLogs(const QString& adapterKey) const;

    // A read-only settings file writes nothing: every write fails quietly (runs that only look
    // at the data folder, such as snapshots).
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Counts the changes seen so far, ours and those made to the file by others.
    quint64 Generation() const;
    // Returns an id for RemoveChangeHandler.
    int AddChangeHandler(TChangeHandler handler);
    void RemoveChangeHandler(int id);

private:
    struct Location {
        qsizetype sectionLine = -1; // the "[section]" line
        qsizetype sectionEnd = -1;  // one past the section's last line
        qsizetype keyLine = -1;
    };

    void Load() const;
    Location Find(const QByteArray& section, const QByteArray& key) const;
    [[nodiscard]] bool Save();
    void Changed(const QString& section, const QString& key) const;

    QString fileName_;
    mutable QList<QByteArray> lines_; // without line ends
    mutable QByteArray eol_ = "\n";
    mutable bool bom_ = false;
    mutable QDateTime loadedTime_;
    mutable qint64 loadedSize_ = -1;
    mutable bool loaded_ = false;
    mutable bool unusable_ = false; // there, but not a readable settings file
    bool readOnly_ = false;
    mutable quint64 generation_ = 0;
    TChangeHandlers<const QString&, const QString&> handlers_;
};

// The figures' decimal places and the rates' averaging depth, which the data mine and the sampler
// keep and refresh when their keys change. The first day of the usage month belongs to the log
// set (TArchives::ReloadPeriodSettings).
struct TProgramSettings {
    quint8 Accuracy = 2;
    quint8 AverageData = 5;
};

// Reads "accuracy" and "averagedata", kept to the ranges the settings dialog offers; the
// defaults without a settings file.
TProgramSettings ReadProgramSettings(const TSettingsFile* settings);

// Makes the settings object on config.ini in the data folder and writes the start time to
// "created" as the test of write access; a failure shows "Config Error" and start-up goes on.
std::unique_ptr<TSettingsFile> OpenSettings();

// A first run is one whose settings lack "activeadapter" or "monthoffset".
bool IsFirstRun(const TSettingsFile& settings);

// Parses an integer as the settings file stores it: optional sign, decimal digits, or
// hexadecimal digits after "0x" or "$". Returns false for anything else or on overflow.
bool ParseSettingInteger(const QString& text, int& value);
