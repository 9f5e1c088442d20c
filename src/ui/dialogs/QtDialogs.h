/*
 * Declares the Qt implementation of the IDialogs seam. The file and folder choosers hand back a
 * QString path, which callers such as the display commands treat as cancelled when it is empty.
 * The colour and font pickers return std::optional, so a caller must handle getting no value.
 */
#pragma once

#include "seams/Dialogs.h"

// The program's choosers and prompts as Qt dialogs, owned by the active window.
class TQtDialogs final : public IDialogs {
public:
    QString PromptForText(const QString& prompt, const QString& caption,
                          const QString& proposed) override;
    QString OpenFile(const QString& title, const QString& filter, const QString& defaultSuffix,
                     const QString& folder) override;
    QString SaveFile(const QString& title, const QString& filter, const QString& defaultSuffix,
                     const QString& proposedName) override;
    QString ChooseFolder(const QString& title, const QString& folder) override;
    std::optional<QColor> ChooseColour(const QColor& initial) override;
    std::optional<QFont> ChooseFont(const QFont& initial) override;
};
