/*
 * Implements the shared test fixtures. TestEnvironment builds a temporary data folder and program
 * folder, points the program's global seams at its own fakes, and owns the settings file and the
 * data mine a test makes from them, tearing these down in reverse order. The other helpers encode
 * a usage log record, build a path into the test data, expand the theme path item, cap file sizes
 * for the whole process and wait on the event loop.
 */
#include "support/TestSupport.h"

#include "config/DataFolder.h"
#include "config/SettingsFile.h"
#include "usage/DataItems.h"
#include "usage/DataMine.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtEndian>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

TestEnvironment::TestEnvironment()
    : clock(EncodeDateTime(QDateTime(QDate(2026, 12, 11), QTime(12, 0)))) {
    QDir().mkpath(dir_.path() + QStringLiteral("/data"));
    QDir().mkpath(dir_.path() + QStringLiteral("/program"));
    SetFolders(DataPath(), ProgramPath());
    SetClock(&clock);
    SetBootSource(&boot);
    SetMessages(&messages);
    SetDialogs(&dialogs);
    SetDesktop(&desktop);
}

TestEnvironment::~TestEnvironment() {
    // The data mine goes before the settings it was made with, since it was given a pointer to
    // them; the seams are cleared last.
    DestroyDataMine();
    settings_.reset();
    DiscardPostedMessages();
    SetClock(nullptr);
    SetBootSource(nullptr);
    SetMessages(nullptr);
    SetDialogs(nullptr);
    SetDesktop(nullptr);
}

TSettingsFile& TestEnvironment::OpenSettingsFile(const QString& fileName) {
    // Settings opened after a data mine fail the test, yet they are still replaced.
    if (dataMine_)
        ADD_FAILURE() << "The settings are opened after the data mine that reads them";
    settings_ = std::make_unique<TSettingsFile>(
        fileName.isEmpty() ? DataPath() + QStringLiteral("config.ini") : fileName);
    return *settings_;
}

TDataMine& TestEnvironment::CreateDataMine() {
    // The old mine is destroyed before the new one is made, so two never exist at once.
    DestroyDataMine();
    dataMine_ = std::make_unique<TDataMine>(settings_.get());
    return *dataMine_;
}

void TestEnvironment::DestroyDataMine() {
    dataMine_.reset();
}

QString TestEnvironment::DataPath() const {
    return dir_.path() + QStringLiteral("/data/");
}
QString TestEnvironment::ProgramPath() const {
    return dir_.path() + QStringLiteral("/program/");
}

void TestEnvironment::WriteFile(const QString& relative, const QByteArray& content) const {
    const QString path = DataPath() + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QByteArray TestEnvironment::ReadFile(const QString& relative) const {
    QFile file(DataPath() + relative);
    // A missing file reads as empty, so here it cannot be told apart from an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray LogRecord(TDateTime date, quint64 in, quint64 out) {
    QByteArray bytes(24, '\0');
    quint64 raw;
    // The date's 8 bytes are copied into an integer bit for bit, so the same little-endian writer
    // serves all three fields at offsets 0, 8 and 16.
    std::memcpy(&raw, &date, 8);
    qToLittleEndian(raw, bytes.data());
    qToLittleEndian(in, bytes.data() + 8);
    qToLittleEndian(out, bytes.data() + 16);
    return bytes;
}

QString TestDataPath(const QString& name) {
    return QStringLiteral(METERLYN_TEST_DATA) + QLatin1Char('/') + name;
}

QString FolderExpander::Expand(const QString& text) const {
    return ExpandDataItems(text, [this](const TDataItem* item, QStringView, QString& value) {
        // Only ThemePath items are replaced; returning false leaves every other item, and text
        // naming no item, as typed.
        if (!item || item->Source != TDataItemSource::ThemePath)
            return false;
        value = folder_;
        return true;
    });
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of the process
    rlimit limit{};
    // Only the soft limit is changed and later put back; the hard limit stays as it was read.
    getrlimit(RLIMIT_FSIZE, &limit);
    previousSoft_ = static_cast<qint64>(limit.rlim_cur);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(previousSoft_);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
    if (condition())
        return true;
    const QDeadlineTimer deadline(milliseconds);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    // Polled every 2 ms; the loop ends on success or once the deadline has passed.
    poll.start(2);
    loop.exec();
    return condition();
}

QByteArray ThemeXml(const char* element) {
    return QByteArray("<?xml version=\"1.0\"?>\n<theme>\n"
                      "<element name=\"main\" kind=\"DISPLAY\" width=\"40\" height=\"30\"/>\n"
                      "<element name=\"") +
           element + "\" kind=\"SHAPE\"/>\n</theme>\n";
}
