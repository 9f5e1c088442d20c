#include "config/AtomicFile.h"

#include "seams/FileSystem.h"

#include <QFileInfo>
#include <QRandomGenerator>

TAtomicFile::TAtomicFile(QString path) : path_(std::move(path)) {}

TAtomicFile::~TAtomicFile() {
    Cancel();
}

bool TAtomicFile::Open() {
    Cancel();
    failed_ = false;
    written_ = 0;
    const QFileInfo target(path_);
    // A folder, a FIFO or a device in the file's place could never be replaced by it.
    if (!target.isSymLink() && target.exists() && !IsRegularFile(path_))
        return false;
    const QString folder = target.absolutePath() + QLatin1Char('/');
    // A fresh name that nothing else holds: created with "new only", so an existing file or a
    // link of that name is never opened.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = folder + QLatin1Char('.') + target.fileName() + QStringLiteral(".") +
                             QString::number(QRandomGenerator::global()->generate(), 36) +
                             QStringLiteral(".new");
        file_.setFileName(name);
        // Unbuffered, so a short write is seen at the write that fell short.
        if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return false; // the folder cannot take a file
    }
    return false;
}

bool TAtomicFile::Write(const char* data, qint64 size) {
    if (failed_ || !file_.isOpen())
        return false;
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file_.write(data + done, size - done);
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        done += n;
    }
    written_ += done;
    return true;
}

bool TAtomicFile::Write(const QByteArray& bytes) {
    return Write(bytes.constData(), bytes.size());
}

bool TAtomicFile::Commit(bool sync) {
    if (failed_ || !file_.isOpen()) {
        Cancel();
        return false;
    }
    if (sync && !SyncFile(file_)) {
        Cancel();
        return false;
    }
    file_.close();
    if (file_.error() != QFileDevice::NoError || !ReplaceFile(file_.fileName(), path_)) {
        QFile::remove(file_.fileName());
        file_.setFileName(QString());
        return false;
    }
    file_.setFileName(QString());
    return true;
}

void TAtomicFile::Cancel() {
    if (file_.fileName().isEmpty())
        return;
    file_.close();
    QFile::remove(file_.fileName());
    file_.setFileName(QString());
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, bool sync) {
    TAtomicFile file(path);
    return file.Open() && file.Write(bytes) && file.Commit(sync);
}
