#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <iostream>
#include <vector>

// The layering of src/ read from the sources themselves: the core never includes a Widgets
// header, and the folders' dependencies point one way. A compiler only notices a wrong include
// once something fails to build; these tests notice it at the include.

namespace {

// src/ with links resolved, as the resolved includes are.
const QString kSource =
    QFileInfo(QStringLiteral(METERLYN_SOURCE_DIR "/src")).canonicalFilePath() + QLatin1Char('/');

struct TInclude {
    QString file; // the including file, relative to src/
    int line = 0;
    QString name;   // as written between <> or ""
    QString target; // the file it resolves to, relative to src/; empty outside src/
};

std::ostream& operator<<(std::ostream& out, const TInclude& include) {
    return out << include.file.toStdString() << ':' << include.line << ": "
               << include.name.toStdString();
}

// The file an include names, searched as the compiler does: a quoted name first beside the
// including file, then in the core's include folders (src/core, src).
QString Resolve(const QString& file, const QString& name, bool quoted) {
    QStringList folders;
    if (quoted)
        folders << QFileInfo(kSource + file).path();
    folders << kSource + QStringLiteral("core") << kSource;
    for (const QString& folder : folders) {
        const QFileInfo found(folder + QLatin1Char('/') + name);
        if (found.isFile())
            return QDir(kSource).relativeFilePath(found.canonicalFilePath());
    }
    return {};
}

// Every #include of every .h and .cpp file under src/<folder>.
std::vector<TInclude> IncludesUnder(const QString& folder) {
    static const QRegularExpression directive(
        QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    std::vector<TInclude> includes;
    QDirIterator files(kSource + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << path.toStdString();
            continue;
        }
        const QString relative = QDir(kSource).relativeFilePath(path);
        int line = 0;
        while (!file.atEnd()) {
            ++line;
            const QRegularExpressionMatch m = directive.match(QString::fromUtf8(file.readLine()));
            if (!m.hasMatch())
                continue;
            const bool quoted = m.captured(1) == QLatin1String("\"");
            const QString name = m.captured(2).trimmed();
            includes.push_back({relative, line, name, Resolve(relative, name, quoted)});
        }
    }
    return includes;
}

bool Under(const QString& path, const QString& folder) {
    return path.startsWith(folder + QLatin1Char('/'));
}

// The names of the headers of QtWidgets and of the modules built on it (QtSvgWidgets, ...),
// without the few that a module the core may use holds as well (QtGui's qaction.h has a
// QtWidgets twin that only forwards to it).
QSet<QString> WidgetsHeaderNames(QStringList& modules) {
    const QDir widgets(QStringLiteral(METERLYN_QT_WIDGETS_INCLUDE));
    QDir qt = widgets;
    qt.cdUp();
    QSet<QString> names;
    QSet<QString> elsewhere;
    for (const QString& module : qt.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QStringList headers = QDir(qt.filePath(module)).entryList(QDir::Files);
        if (module.startsWith(QLatin1String("Qt")) && module.endsWith(QLatin1String("Widgets"))) {
            modules << module;
            for (const QString& header : headers)
                names.insert(header);
        } else {
            for (const QString& header : headers)
                elsewhere.insert(header);
        }
    }
    return names - elsewhere;
}

} // namespace

TEST(Layering, CoreIncludesNoWidgetsHeader) {
    QStringList modules;
    const QSet<QString> widgetHeaders = WidgetsHeaderNames(modules);
    // The check means nothing if the Widgets include folder was not found or read.
    ASSERT_TRUE(widgetHeaders.contains(QStringLiteral("QWidget")))
        << "no Widgets headers in " METERLYN_QT_WIDGETS_INCLUDE;
    ASSERT_TRUE(widgetHeaders.contains(QStringLiteral("qwidget.h")));
    ASSERT_FALSE(widgetHeaders.contains(QStringLiteral("QImage")));

    const std::vector<TInclude> includes = IncludesUnder(QStringLiteral("core"));
    ASSERT_FALSE(includes.empty());
    for (const TInclude& include : includes) {
        const QString module = include.name.section(QLatin1Char('/'), 0, 0);
        const bool widgets = include.name.contains(QLatin1Char('/'))
                                 ? modules.contains(module)
                                 : widgetHeaders.contains(include.name);
        EXPECT_FALSE(widgets) << include << " is a Widgets header; widgets belong in src/ui";
    }
}

namespace {

// No file under src/<folder> includes a file under src/<forbidden>.
struct TRule {
    const char* folder;
    const char* forbidden;
};

const TRule kRules[] = {
    {"core/seams", "core/config"},
    {"core/seams", "core/usage"},
    {"core/seams", "core/theme"},
    {"core/components", "core/theme"},
    {"core/components", "core/usage"},
    {"core/document", "core/usage"},
    {"core/document", "core/theme"},
    {"core/document", "core/components"},
    {"core/raster", "core/theme"},
    {"core/raster", "core/components"},
    {"core/usage", "core/theme"},
    {"core/sampling", "core/theme"},
    {"core/config", "core/theme"},
    {"core/packages", "core/theme"},
    {"core/packages", "core/usage"},
    {"core/packages", "ui"},
    {"core", "ui"},
    {"core", "platform"},
    {"core", "app"},
    {"core", "service"},
    // The service runs without Qt Gui: nothing of windows, themes or pictures reaches it.
    {"service", "ui"},
    {"service", "app"},
    {"service", "core/theme"},
    {"service", "core/raster"},
    {"platform", "ui"},
    // ui, from the bottom up: the ui root (error report, message boxes, window placement), the
    // shared widgets, the dialogs, then the windows, with the display window on top: it opens
    // every other window, and none of them knows it.
    {"ui/widgets", "ui/dialogs"},
    {"ui/widgets", "ui/settings"},
    {"ui/widgets", "ui/logs"},
    {"ui/widgets", "ui/editor"},
    {"ui/widgets", "ui/designer"},
    {"ui/widgets", "ui/display"},
    {"ui/dialogs", "ui/settings"},
    {"ui/dialogs", "ui/logs"},
    {"ui/dialogs", "ui/editor"},
    {"ui/dialogs", "ui/designer"},
    {"ui/dialogs", "ui/display"},
    {"ui/settings", "ui/logs"},
    {"ui/settings", "ui/editor"},
    {"ui/settings", "ui/designer"},
    {"ui/settings", "ui/display"},
    {"ui/logs", "ui/settings"},
    {"ui/logs", "ui/editor"},
    {"ui/logs", "ui/designer"},
    {"ui/logs", "ui/display"},
    {"ui/editor", "ui/settings"},
    {"ui/editor", "ui/logs"},
    {"ui/editor", "ui/designer"},
    {"ui/editor", "ui/display"},
    {"ui/designer", "ui/settings"},
    {"ui/designer", "ui/logs"},
    {"ui/designer", "ui/display"},
};

// Rules the code does not keep yet, with the reason. Their breaches are printed, not failed;
// once a rule holds, the test asks for it to leave this list, so that it is enforced from then on.
struct TPendingRule {
    TRule rule;
    const char* why;
};

const std::vector<TPendingRule> kPending = {};

bool Same(const TRule& a, const TRule& b) {
    return qstrcmp(a.folder, b.folder) == 0 && qstrcmp(a.forbidden, b.forbidden) == 0;
}

} // namespace

TEST(Layering, FolderDependenciesPointOneWay) {
    for (const TRule& rule : kRules) {
        const QString folder = QString::fromLatin1(rule.folder);
        const QString forbidden = QString::fromLatin1(rule.forbidden);
        const std::string name = rule.folder + std::string(" -> ") + rule.forbidden;
        if (!QFileInfo(kSource + folder).isDir()) {
            std::cout << "[ skipped  ] " << name << ": src/" << rule.folder
                      << " does not exist yet\n";
            continue;
        }
        std::vector<TInclude> breaches;
        for (const TInclude& include : IncludesUnder(folder))
            if (Under(include.target, forbidden))
                breaches.push_back(include);

        const TPendingRule* pending = nullptr;
        for (const TPendingRule& p : kPending)
            if (Same(p.rule, rule))
                pending = &p;
        if (pending && breaches.empty()) {
            ADD_FAILURE() << name << " holds now: take it off kPending so that it stays so";
        } else if (pending) {
            std::cout << "[ pending  ] " << name << " not enforced yet: " << pending->why << '\n';
            for (const TInclude& include : breaches)
                std::cout << "               " << include << '\n';
        } else {
            for (const TInclude& include : breaches)
                ADD_FAILURE() << include << " breaks " << name;
        }
    }
}

TEST(Layering, UiRootIncludesNoUiFolder) {
    // The files directly in src/ui are the bottom of ui: every folder of ui may use them.
    const std::vector<TInclude> includes = IncludesUnder(QStringLiteral("ui"));
    ASSERT_FALSE(includes.empty());
    for (const TInclude& include : includes) {
        const bool inRoot = !include.file.mid(3).contains(QLatin1Char('/'));
        const bool intoFolder = Under(include.target, QStringLiteral("ui")) &&
                                include.target.mid(3).contains(QLatin1Char('/'));
        EXPECT_FALSE(inRoot && intoFolder)
            << include << ": the ui root includes nothing from a folder of ui";
    }
}
