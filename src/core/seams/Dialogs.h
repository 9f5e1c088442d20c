#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

// The choosers and prompts the program shows: a one-line text prompt, open-file, save-file and
// folder choosers, the colour and the font dialogs. The window layer installs the real ones;
// until then every dialog is cancelled.
class IDialogs {
public:
    virtual ~IDialogs() = default;
    // The text when the user confirms with OK, empty text otherwise.
    virtual QString PromptForText(const QString& prompt, const QString& caption,
                                  const QString& proposed) = 0;
    // A filter is "Description (*.ext) | *.ext" or "Description (*.ext)|*.ext"; the default
    // suffix is added to a typed name without one. Empty text when cancelled.
    virtual QString OpenFile(const QString& title, const QString& filter,
                             const QString& defaultSuffix, const QString& folder) = 0;
    virtual QString SaveFile(const QString& title, const QString& filter,
                             const QString& defaultSuffix, const QString& proposedName) = 0;
    virtual QString ChooseFolder(const QString& title, const QString& folder) = 0;
    virtual std::optional<QColor> ChooseColour(const QColor& initial) = 0;
    virtual std::optional<QFont> ChooseFont(const QFont& initial) = 0;
};

IDialogs& Dialogs();
// nullptr restores the cancelling fallback.
void SetDialogs(IDialogs* dialogs);

// The name filters of a "Description (*.ext) | *.ext" filter text in the form Qt's file dialogs
// take: "Description (*.ext)".
QString FileDialogFilter(const QString& filter);
