/*
 * Lets the user set the picture file of an image element, either typed or chosen with Browse. The
 * path field is bound to the property binder under the name eImagePath, which loads it from the
 * element's node and saves it back. Browse only ever writes into that field. A picture outside the
 * theme's folder is copied in once the user agrees, and the path is rewritten to point into the
 * theme.
 */
#include "ui/editor/ImagePage.h"

#include "seams/Dialogs.h"
#include "seams/Messages.h"
#include "theme/ThemeElements.h"
#include "ui/editor/PropertyBinder.h"
#include "ui/widgets/FormWidgets.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TImagePage::TImagePage(TEditedElement& edited, TPropertyBinder& binder, QWidget* parent)
    : TEditorPage(QStringLiteral("pImage"), edited, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->addWidget(Caption(QStringLiteral("Path to image file:"), this));
    auto* row = new QHBoxLayout;
    eImagePath = NewEdit(QStringLiteral("eImagePath"), this);
    bImageBrowse = NewButton(QStringLiteral("bImageBrowse"), QStringLiteral("Browse.."), this);
    connect(bImageBrowse, &QPushButton::clicked, this, &TImagePage::BrowseClick);
    row->addWidget(eImagePath, 1);
    row->addWidget(bImageBrowse);
    column->addLayout(row);
    column->addStretch();

    // The loader puts the node's text into the field unchanged; the saver hands back the trimmed
    // text.
    binder.Bind(QStringLiteral("eImagePath"),
                {[this](const TProperty&, const QString& text) { eImagePath->setText(text); },
                 [this](const TProperty&) { return TrimControl(eImagePath->text()); }});
}

void TImagePage::BrowseClick() {
    const TThemeElement* element = edited_.Element;
    // Without an element or its document there is no theme folder to compare with, so Browse does
    // nothing.
    if (!element || !element->Document())
        return;
    const QString folder = element->Document()->Folder;
    const QString chosen = Dialogs().OpenFile(
        QStringLiteral("Browse for Image"),
        QStringLiteral("Pictures (*.bmp *.ico *.png *.jpg *.jpeg *.emf *.wmf)|"
                       "*.bmp;*.ico;*.png;*.jpg;*.jpeg;*.emf;*.wmf|All files (*)|*"),
        QString(), folder);
    if (chosen.isEmpty())
        return;
    const QFileInfo file(chosen);
    // Only a file directly in the theme folder keeps its absolute path. The comparison adds a
    // slash to the file's folder, so Folder must end in one, and a file in a subfolder is treated
    // as outside.
    if (file.absolutePath() + QLatin1Char('/') == folder) {
        eImagePath->setText(file.absoluteFilePath());
        return;
    }
    if (!Messages().Ask(QStringLiteral("Image Path Problem"),
                        QStringLiteral("The image you specified does not reside within the proper "
                                       "directory and may be unavailable to other users.\n\n"
                                       "Would you like Meterlyn to correct this?"),
                        MessageIcon::Question))
        return;
    // A file of that name in the theme (or a link standing there) stays as it is; a failed copy
    // is not reported, the path points into the theme all the same.
    const QString target = folder + file.fileName();
    const QFileInfo existing(target);
    if (!existing.exists() && !existing.isSymLink())
        QFile::copy(file.absoluteFilePath(), target);
    // The stored path uses the %THEME:Path% placeholder and a backslash, not the copied file's
    // absolute path.
    eImagePath->setText(QStringLiteral("%THEME:Path%\\") + file.fileName());
}
