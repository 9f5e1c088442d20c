/*
 * Makes package names readable and mends them, and exports a theme folder. ExportTheme lists the
 * folder's plain files and checks each name with TZLibCompression::NameProblem. Only when no name
 * is refused does it pass the list to CompressFiles, and it turns a package error into a failed
 * TResult.
 */
#include "packages/Installables.h"

#include "config/Product.h"
#include "packages/ZLibCompression.h"
#include "seams/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Counts the blank (0x20) and the C0 and C1 control ranges, 0x00 to 0x20 and 0x7F to 0x9F.
bool IsControlOrBlank(QChar c) {
    const char16_t u = c.unicode();
    return u <= 0x20 || (u >= 0x7F && u <= 0x9F);
}
} // namespace

QString VisibleName(const QString& name) {
    QString text;
    for (const QChar c : name) {
        // A plain blank stays as it is, so only controls are escaped, always with two hex digits:
        // a tab becomes "\x09".
        if (IsControlOrBlank(c) && c != QLatin1Char(' '))
            text += QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

QString CleanPackageName(const QString& fileName) {
    QString name = fileName;
    name.replace(QStringLiteral("%20"), QStringLiteral(" "));
    const qsizetype bracket = name.indexOf(QLatin1Char('['));
    // Without a bracket only "%20" is replaced and nothing is trimmed: "Blue%20Glass.dtp" becomes
    // "Blue Glass.dtp".
    if (bracket < 0)
        return name;
    name.truncate(bracket);
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && IsControlOrBlank(name[begin]))
        ++begin;
    while (end > begin && IsControlOrBlank(name[end - 1]))
        --end;
    return name.mid(begin, end - begin);
}

QString PackageThemeName(const QString& fileName) {
    // Cuts at the first dot, not the last: "Blue.Glass.dtp" gives "Blue".
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

TResult ExportTheme(const QString& themeFolder, const QString& packagePath) {
    // In the order the file system gives them; links count as the files they point at, and
    // anything that is not a plain file (a pipe, a device) is no part of a theme.
    const QFileInfoList entries =
        QDir(themeFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    QStringList files;
    QStringList refused;
    for (const QFileInfo& entry : entries) {
        const QString file = entry.absoluteFilePath();
        if (!IsRegularFile(file))
            continue;
        const QString problem = TZLibCompression::NameProblem(entry.fileName());
        if (!problem.isEmpty())
            refused << QStringLiteral("\"%1\" (%2)").arg(VisibleName(entry.fileName()), problem);
        // A refused file is still listed, but the list is used only when nothing was refused.
        files << file;
    }
    if (!refused.isEmpty())
        return TResult::Fail(
            QStringLiteral("Export Theme"),
            QStringLiteral("The theme cannot be exported: a theme package cannot carry the file "
                           "names %1. Rename these files and export again.")
                .arg(refused.join(QStringLiteral(", "))));
    try {
        TZLibCompression().CompressFiles(files, packagePath);
    } catch (const EPackageError& error) {
        // A packing failure carries the application title as its caption, unlike the name failure
        // above.
        return TResult::Fail(QString::fromLatin1(kApplicationTitle), error.Message());
    }
    return TResult::Ok();
}
