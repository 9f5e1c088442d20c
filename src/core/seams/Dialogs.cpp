/*
 * Holds the installed dialogs, falling back to one that cancels every dialog, and turns
 * pipe-separated filter texts into Qt's form.
 */
#include "seams/Dialogs.h"

#include <QDebug>
#include <QStringList>

namespace {
class CancellingDialogs final : public IDialogs {
public:
    // Logs caption and prompt with "[Cancel]", so a run without windows still shows what was
    // asked; the proposed text is ignored.
    QString PromptForText(const QString& prompt, const QString& caption, const QString&) override {
        qWarning().noquote() << caption + QStringLiteral(": ") + prompt +
                                    QStringLiteral(" [Cancel]");
        return {};
    }
    QString OpenFile(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString SaveFile(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> ChooseColour(const QColor&) override { return std::nullopt; }
    std::optional<QFont> ChooseFont(const QFont&) override { return std::nullopt; }
};

CancellingDialogs fallback;
IDialogs* installed = nullptr;
} // namespace

IDialogs& Dialogs() {
    return installed ? *installed : fallback;
}
void SetDialogs(IDialogs* dialogs) {
    installed = dialogs;
}

// "Text|*.txt|All|*" gives "Text (*.txt);;All (*)". A description that already holds '(' is kept
// as it is, as is a last description without a pattern.
QString FileDialogFilter(const QString& filter) {
    // Pairs of "description|pattern"; the description already names the patterns.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        if (description.contains(QLatin1Char('(')) || pattern.isEmpty())
            filters << description;
        else
            filters << description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}
