/*
 * Builds and runs the element designer dialog. The dialog stacks one page for each element kind
 * and shows the page for the edited element's kind. It loads that page's controls from the element
 * through the binder, between BeforeLoad and AfterLoad, and stores them back only on OK. A theme
 * change handler clears the element and rejects the dialog if the theme drops the element while
 * the dialog is open, and later steps check for that null. EditElement runs the dialog modally,
 * rebuilds the element and notifies the theme after an accepted edit, and refreshes the
 * composition whether or not the build throws.
 */
#include "ui/editor/ElementEditor.h"

#include "seams/Dialogs.h"
#include "seams/Messages.h"
#include "theme/Composition.h"
#include "theme/Theme.h"
#include "theme/ThemeElements.h"
#include "ui/dialogs/Icons.h"
#include "ui/editor/DisplayPage.h"
#include "ui/editor/EditorControls.h"
#include "ui/editor/GraphPage.h"
#include "ui/editor/ImagePage.h"
#include "ui/editor/ProgressPage.h"
#include "ui/editor/ShapePage.h"
#include "ui/editor/TextPage.h"
#include "ui/widgets/FormWidgets.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {
const QString kRenameHint = QStringLiteral(" (click to Rename)");
} // namespace

TFElementWizard::TFElementWizard(TTheme& theme, TThemeElement* element, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      edited_{theme, element, {}}, kind_(element ? element->Kind() : QString()), binder_(*this) {
    setObjectName(QStringLiteral("FElementWizard"));
    setWindowTitle(QStringLiteral("Element Designer"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CreateHeader();
    // lTitle's parent is the header widget that CreateHeader built, so this puts the whole header
    // at the top.
    column->addWidget(lTitle->parentWidget());
    column->addWidget(Rule(this));

    ContentPages = new QStackedWidget(this);
    ContentPages->setObjectName(QStringLiteral("ContentPages"));
    TEditorPage* image = new TImagePage(edited_, binder_, this);
    // The image page is used for any kind not in the table, such as an empty one.
    TEditorPage* page = image;
    const std::pair<const char*, TEditorPage*> pages[] = {
        {"IMAGE", image},
        {"TEXT", new TTextPage(edited_, binder_, this)},
        {"GRAPH", new TGraphPage(edited_, this)},
        {"SHAPE", new TShapePage(edited_, this)},
        {"DISPLAY", new TDisplayPage(edited_, binder_, this)},
        {"PROGRESS", new TProgressPage(edited_, this)},
    };
    // Every page goes into the stack whatever the kind, so the dialog's size hint covers the
    // largest one.
    for (const auto& [kind, each] : pages) {
        ContentPages->addWidget(each);
        if (kind_ == QLatin1String(kind))
            page = each;
    }
    ContentPages->setCurrentWidget(page);
    column->addWidget(ContentPages, 1);

    column->addWidget(Rule(this));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    bCancel = NewButton(QStringLiteral("bCancel"), QStringLiteral("&Cancel"), this);
    bOK = NewButton(QStringLiteral("bOK"), QStringLiteral("&OK"), this);
    bOK->setDefault(true);
    footer->addWidget(bCancel);
    footer->addStretch();
    footer->addWidget(bOK);
    column->addLayout(footer);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bOK, &QPushButton::clicked, this, &TFElementWizard::OkClick);

    // Bound before Load, so the GraphFontDialog property is loaded into edited_.GraphFont like any
    // other property.
    BindGraphFont();
    if (element) {
        // Only the shown page gets BeforeLoad and AfterLoad; the display page, for example,
        // refills its hint list before the stored hint is loaded.
        page->BeforeLoad();
        binder_.Load(*element, kind_);
        page->AfterLoad();
        ShowName();
    }

    // Every page has room for the largest: the dialog keeps one size whatever the kind.
    layout()->activate();
    // Never smaller than 471 by 362.
    setFixedSize(sizeHint().expandedTo(QSize(471, 362)));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    if (element) {
        // A rebuilt theme has freed every element it had; a removal may have freed this one.
        themeHandler_ = theme.AddChangeHandler([this, &theme](const TThemeChange& change) {
            if (edited_.Element && (change.What == TThemeChange::Built ||
                                    (change.What == TThemeChange::ElementRemoved &&
                                     theme.Elements().IndexOf(edited_.Element) < 0)))
                ElementLeftTheme();
        });
    }
}

TFElementWizard::~TFElementWizard() {
    // Only a handler that was added is removed; a dialog opened without an element added none.
    if (themeHandler_)
        edited_.Theme.RemoveChangeHandler(themeHandler_);
}

void TFElementWizard::ElementLeftTheme() {
    // Another theme was loaded or the element deleted (a package handed over by a second start
    // while the dialog is open): nothing may touch the element any more.
    edited_.Element = nullptr;
    // EditElement then sees Rejected and a null element, and builds nothing.
    reject();
}

void TFElementWizard::CreateHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Header"));
    header->setFixedHeight(59);
    header->setAutoFillBackground(true);
    QPalette colours = header->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(colours);

    lIcon = new QLabel(header);
    lIcon->setObjectName(QStringLiteral("lIcon"));
    lIcon->setFixedSize(32, 32);
    lIcon->setPixmap(ProgramIcon().pixmap(32, 32));

    lTitle = new QLabel(QStringLiteral("Design Element"), header);
    lTitle->setObjectName(QStringLiteral("lTitle"));
    QFont bold = lTitle->font();
    bold.setBold(true);
    lTitle->setFont(bold);

    lElementName = new TClickLabel(QStringLiteral("lElementName"), header);
    lElementName->setTextFormat(Qt::PlainText); // a name is never markup
    QPalette link = lElementName->palette();
    link.setColor(QPalette::WindowText, QColor(0, 70, 170));
    lElementName->setPalette(link);
    connect(lElementName, &TClickLabel::Clicked, this, &TFElementWizard::RenameClick);

    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    row->addWidget(lIcon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch();
    texts->addWidget(lTitle);
    texts->addWidget(lElementName);
    texts->addStretch();
    row->addLayout(texts, 1);
}

// The scale font of a graph and the label font of a progress bar: name and size.
void TFElementWizard::BindGraphFont() {
    binder_.Bind(QStringLiteral("GraphFontDialog"),
                 {[this](const TProperty& p, const QString& text) {
                      // Path.Second picks which half is meant: "size" sets the point size, where a
                      // stored 0 or a negative size becomes 1, and any other property sets the
                      // family.
                      if (qstrcmp(p.Path.Second, "size") == 0)
                          edited_.GraphFont.setPointSize(
                              std::max(1, IntegerOr(text, p.EditorDefault)));
                      else
                          edited_.GraphFont.setFamily(text);
                  },
                  [this](const TProperty& p) {
                      // Read back the same way: the point size as a decimal number for "size", and
                      // the family otherwise.
                      if (qstrcmp(p.Path.Second, "size") == 0)
                          return QString::number(edited_.GraphFont.pointSize());
                      return edited_.GraphFont.family();
                  }});
}

void TFElementWizard::ShowName() {
    // Once the element is gone, the label keeps its last text.
    if (edited_.Element)
        lElementName->setText(edited_.Element->Name() + kRenameHint);
}

void TFElementWizard::OkClick() {
    // Nothing is stored once the element has left the theme, but OK still closes the dialog as
    // accepted.
    if (edited_.Element)
        binder_.Store(*edited_.Element, kind_);
    accept();
}

void TFElementWizard::RenameClick() {
    TThemeElement* element = edited_.Element;
    if (!element)
        return;
    // Only the display named main is protected; a display with another name, or a main element of
    // another kind, can be renamed.
    if (element->Name() == QLatin1String("main") && element->Kind() == QLatin1String("DISPLAY")) {
        Messages().Show(QStringLiteral("Cannot Rename"),
                        QStringLiteral("The main display element may not be renamed."),
                        MessageIcon::Warning);
        return;
    }
    const QString answer =
        Dialogs().PromptForText(QStringLiteral("Enter a new name for the element"),
                                QStringLiteral("Rename Element"), element->Name());
    element = edited_.Element; // the theme may have dropped it meanwhile
    if (!element)
        return;
    // An empty answer leaves the name unchanged.
    if (!answer.isEmpty()) {
        const QString current = element->Name();
        // The answer goes through TrimControl first; a false from SetName is reported as a name
        // clash, quoting the name read before the attempt.
        if (!element->SetName(TrimControl(answer)))
            Messages().Show(QStringLiteral("Cannot Rename"),
                            QStringLiteral("The element '") + current +
                                QStringLiteral("' could not be renamed because an element with "
                                               "the new name already exists"),
                            MessageIcon::Warning);
    }
    // Called in every case, so the label also shows a successful rename.
    ShowName();
}

int EditElement(TTheme& theme, TThemeElement* element) {
    // A null element shows the error and returns Rejected without opening the dialog.
    if (!element) {
        Messages().Show(QStringLiteral("Invalid Theme"),
                        QStringLiteral("The element  or the theme containing it could not be "
                                       "accessed"),
                        MessageIcon::Error);
        return QDialog::Rejected;
    }
    int result = QDialog::Rejected;
    // A build failure is held until the dialog is destroyed and the composition refreshed, and
    // then thrown again.
    std::exception_ptr failure;
    {
        // The dialog lives only in this scope, so its theme handler is removed before the refresh.
        TFElementWizard dialog(theme, element);
        result = dialog.exec();
        // If the element left the theme during the edit, nothing is built even after OK.
        if (result == QDialog::Accepted && dialog.Element()) {
            try {
                // Build runs before Notify, so handlers see the rebuilt element; a throw from
                // either is caught.
                element->Build(true);
                theme.Notify({TThemeChange::ElementChanged, element});
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    // The display shows the change (or its absence) at once, also when the build failed.
    theme.Composition().Refresh();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}
