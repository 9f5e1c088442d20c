#pragma once

#include "document/ThemeComponent.h"
#include "seams/Boot.h"
#include "seams/Clock.h"
#include "seams/DateTime.h"
#include "seams/Desktop.h"
#include "seams/Dialogs.h"
#include "seams/Messages.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>

class TDataMine;
class TSettingsFile;

// Readable failure output for Qt strings.
void PrintTo(const QString& text, std::ostream* os);

// A clock that stands still until a test moves it; its tick count (milliseconds) too.
class FixedClock final : public IClock {
public:
    explicit FixedClock(TDateTime now = 0) : now_(now) {}
    TDateTime Now() const override { return now_; }
    void Set(TDateTime now) { now_ = now; }
    void Set(const QDateTime& now) { now_ = EncodeDateTime(now); }
    void Advance(double days) { now_ += days; }
    qint64 TickCount() const override { return tick_; }
    void SetTickCount(qint64 milliseconds) { tick_ = milliseconds; }

private:
    TDateTime now_;
    qint64 tick_ = 0;
};

// The boot a test chooses; unknown (no id) until the test names one, so that tests that do not
// ask for it never recover traffic between two data mines.
class FixedBoot final : public IBootSource {
public:
    TBoot CurrentBoot() const override { return boot; }
    TBoot boot;
};

// Records every message and answers questions from a script (No once the script is used up).
class RecordingMessages final : public IMessages {
public:
    struct Message {
        QString caption;
        QString text;
        MessageIcon icon;
        bool question;
    };

    void Show(const QString& caption, const QString& text, MessageIcon icon) override {
        messages.push_back({caption, text, icon, false});
    }
    bool Ask(const QString& caption, const QString& text, MessageIcon icon) override {
        messages.push_back({caption, text, icon, true});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<Message> messages;
    std::deque<bool> answers;
};

// Answers the program's dialogs from a script, in order; a dialog without a scripted answer is
// cancelled. Every dialog asked for is recorded.
class ScriptedDialogs final : public IDialogs {
public:
    struct Request {
        QString kind; // "prompt", "open", "save", "folder", "colour", "font"
        QString title;
        QString text;   // the prompt, the filter, ...
        QString value;  // the proposed text or name, the folder, ...
        QString suffix; // the default suffix of a file chooser
    };

    // The next text-like answer (prompt, open, save, folder); an empty text cancels.
    void SetNextAnswer(const QString& answer) { answers.push_back(answer); }
    void SetNextColour(std::optional<QColor> colour) { colours.push_back(colour); }
    void SetNextFont(std::optional<QFont> font) { fonts.push_back(font); }

    QString PromptForText(const QString& prompt, const QString& caption,
                          const QString& proposed) override {
        requests.push_back({QStringLiteral("prompt"), caption, prompt, proposed});
        return NextAnswer();
    }
    QString OpenFile(const QString& title, const QString& filter, const QString& suffix,
                     const QString& folder) override {
        requests.push_back({QStringLiteral("open"), title, filter, folder, suffix});
        return NextAnswer();
    }
    QString SaveFile(const QString& title, const QString& filter, const QString& suffix,
                     const QString& proposedName) override {
        requests.push_back({QStringLiteral("save"), title, filter, proposedName, suffix});
        return NextAnswer();
    }
    QString ChooseFolder(const QString& title, const QString& folder) override {
        requests.push_back({QStringLiteral("folder"), title, QString(), folder});
        return NextAnswer();
    }
    std::optional<QColor> ChooseColour(const QColor& initial) override {
        requests.push_back({QStringLiteral("colour"), QString(), QString(), initial.name()});
        if (colours.empty())
            return std::nullopt;
        const auto colour = colours.front();
        colours.pop_front();
        return colour;
    }
    std::optional<QFont> ChooseFont(const QFont& initial) override {
        requests.push_back({QStringLiteral("font"), QString(), QString(), initial.family()});
        if (fonts.empty())
            return std::nullopt;
        const auto font = fonts.front();
        fonts.pop_front();
        return font;
    }

    std::deque<Request> requests;
    std::deque<QString> answers;
    std::deque<std::optional<QColor>> colours;
    std::deque<std::optional<QFont>> fonts;

private:
    QString NextAnswer() {
        if (answers.empty())
            return {};
        const QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Keeps the autostart entry in memory and records package-type registrations.
class RecordingDesktop final : public IDesktop {
public:
    bool AutostartEntryExists() override { return autostart; }
    bool SetAutostartEntry(bool on, const QString& program) override {
        autostart = on;
        autostartProgram = on ? program : QString();
        return true;
    }
    void RegisterPackageType(const QString& program) override { registered << program; }

    bool autostart = false;
    QString autostartProgram;
    QStringList registered;
};

// A fresh data folder and program folder for one test, with the seams pointed at the test's
// clock, message recorder, scripted dialogs and desktop; everything is put back when the test
// ends.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    QString DataPath() const;    // ends with "/"
    QString ProgramPath() const; // ends with "/"
    // Writes a file below the data folder, creating its folders.
    void WriteFile(const QString& relative, const QByteArray& content) const;
    QByteArray ReadFile(const QString& relative) const;

    // Makes the program's settings object on config.ini of the data folder (or another file),
    // replacing one made before; the environment owns it until the test ends. A data mine reads
    // the settings it was made with: they are opened before it.
    TSettingsFile& OpenSettingsFile(const QString& fileName = QString());
    // Makes the program's data mine on the settings opened (if any), replacing one made before;
    // the environment owns it.
    TDataMine& CreateDataMine();
    void DestroyDataMine();
    // What the two above made; nullptr before and after.
    TSettingsFile* Settings() const { return settings_.get(); }
    TDataMine* Mine() const { return dataMine_.get(); }

    FixedClock clock;
    FixedBoot boot;
    RecordingMessages messages;
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;

private:
    QTemporaryDir dir_;
    std::unique_ptr<TSettingsFile> settings_;
    std::unique_ptr<TDataMine> dataMine_;
};

// While it lives, no file of this process may grow past `bytes`: writes beyond fail as on a full
// disk, also for root, who ignores file modes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    qint64 previousSoft_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

// Path of a file in tests/data.
QString TestDataPath(const QString& name);

// One usage log record in its stored form (24 bytes, little-endian), written independently of
// the program's own encoder.
QByteArray LogRecord(TDateTime date, quint64 in, quint64 out);

// Expands %Theme:Path% to a folder and leaves every other data item as typed, as a theme
// without a data mine does.
class FolderExpander final : public IDataExpander {
public:
    explicit FolderExpander(QString folder = {}) : folder_(std::move(folder)) {}
    QString Expand(const QString& text) const override;

private:
    QString folder_;
};

// Runs the event loop until the condition holds (a reply arrived, a window closed); false when
// the time ran out first. The condition is asked again at the end, so a late success counts.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000);

// A theme document: a display of 40 by 30 pixels and a shape named `element`.
QByteArray ThemeXml(const char* element);
