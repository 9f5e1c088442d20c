/*
 * Implements TQtDialogs' choosers on Qt's standard dialogs, each parented to the active window.
 * The open and save choosers share RunFileDialog and differ in accept mode, file mode and whether
 * a start folder or a proposed name is given. A cancelled file or folder chooser comes back as an
 * empty string, while the colour and font choosers report a cancel as no value.
 */
#include "ui/dialogs/QtDialogs.h"

#include "ui/dialogs/Prompt.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

namespace {
QString RunFileDialog(QFileDialog::AcceptMode mode, const QString& title, const QString& filter,
                      const QString& defaultSuffix, const QString& folder,
                      const QString& proposedName) {
    QFileDialog dialog(QApplication::activeWindow(), title, folder);
    dialog.setAcceptMode(mode);
    // Open accepts only a file that exists, while save also accepts a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(FileDialogFilter(filter));
    dialog.setDefaultSuffix(defaultSuffix);
    // Without a proposed name, the dialog opens with no file preselected.
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    // A cancel or an empty selection gives an empty string; otherwise the first selected path is
    // returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
} // namespace

QString TQtDialogs::PromptForText(const QString& prompt, const QString& caption,
                                  const QString& proposed) {
    return ::PromptForText(prompt, caption, proposed);
}

QString TQtDialogs::OpenFile(const QString& title, const QString& filter,
                             const QString& defaultSuffix, const QString& folder) {
    return RunFileDialog(QFileDialog::AcceptOpen, title, filter, defaultSuffix, folder, {});
}

QString TQtDialogs::SaveFile(const QString& title, const QString& filter,
                             const QString& defaultSuffix, const QString& proposedName) {
    return RunFileDialog(QFileDialog::AcceptSave, title, filter, defaultSuffix, {}, proposedName);
}

QString TQtDialogs::ChooseFolder(const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, folder);
}

std::optional<QColor> TQtDialogs::ChooseColour(const QColor& initial) {
    const QColor colour = QColorDialog::getColor(initial, QApplication::activeWindow());
    // getColor returns an invalid colour on cancel, which becomes no value here.
    if (!colour.isValid())
        return std::nullopt;
    return colour;
}

std::optional<QFont> TQtDialogs::ChooseFont(const QFont& initial) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, QApplication::activeWindow());
    // On cancel getFont returns the initial font, so only the ok flag can tell a cancel from a
    // choice.
    if (!ok)
        return std::nullopt;
    return font;
}
