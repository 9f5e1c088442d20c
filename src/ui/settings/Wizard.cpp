/*
 * Builds a fixed-size, two-page set-up dialog by hand and walks through it with Next and Back.
 * Every page change goes through ShowPage, which runs the hide hook of the page left and the show
 * hook of the page entered. Those hooks are what disable Back on the adapter page and turn Next
 * into Finish on the month page. Next on the last page calls FinishWizard. It selects the chosen
 * adapter in the data mine, writes the month offset and the adapter key, and closes the dialog
 * with accept only if both writes succeed.
 */
#include "ui/settings/Wizard.h"

#include "config/SettingsFile.h"
#include "config/Toolbox.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/Icons.h"
#include "ui/settings/AdapterList.h"
#include "ui/settings/UpDown.h"
#include "usage/DataMine.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

TFWizard::TFWizard(const TProgramObjects& objects, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      objects_(objects) {
    // A title bar without a system menu, so without a close box.
    setObjectName(QStringLiteral("FWizard"));
    setWindowTitle(QStringLiteral("Setup"));
    // Every child below is placed at absolute coordinates derived from ClientWidth and
    // ClientHeight, so changing those constants moves the pages and buttons with the window.
    setFixedSize(ClientWidth, ClientHeight);

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(8, 8, 48, 48);
    Image->setPixmap(ProgramIcon().pixmap(48, 48));

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // The stack starts at x 64, beside the 48-pixel image at x 8, and is ClientWidth - 72 = 350
    // wide, which leaves an 8-pixel right margin.
    Pages->setGeometry(64, 4, ClientWidth - 72, 126);

    // Created without a parent; addWidget on Pages takes it into the stack.
    pAdapter = new QWidget;
    pAdapter->setObjectName(QStringLiteral("pAdapter"));
    auto* adapter = new QVBoxLayout(pAdapter);
    auto* adapterText = new QLabel(
        QStringLiteral("Please choose an adapter you would like to monitor from the list below."),
        pAdapter);
    adapterText->setWordWrap(true);
    adapter->addWidget(adapterText);
    cbAdapters = new QComboBox(pAdapter);
    cbAdapters->setObjectName(QStringLiteral("cbAdapters"));
    cbAdapters->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbAdapters->setMinimumContentsLength(20);
    adapter->addWidget(cbAdapters);
    auto* autoSelect = new QHBoxLayout;
    bAutoSelect = new QPushButton(QStringLiteral("Auto-Select"), pAdapter);
    bAutoSelect->setObjectName(QStringLiteral("bAutoSelect"));
    // Without this, the button could take the default role when it gets focus, and Enter would
    // then press it instead of BNext.
    bAutoSelect->setAutoDefault(false);
    autoSelect->addWidget(bAutoSelect);
    autoSelect->addWidget(new QLabel(QStringLiteral("(if you are unsure)"), pAdapter));
    autoSelect->addStretch(1);
    adapter->addLayout(autoSelect);
    adapter->addStretch(1);
    Pages->addWidget(pAdapter);

    pMonthStart = new QWidget;
    pMonthStart->setObjectName(QStringLiteral("pMonthStart"));
    auto* month = new QVBoxLayout(pMonthStart);
    auto* monthText =
        new QLabel(QStringLiteral("Please choose when the beginning of a new month should occur"),
                   pMonthStart);
    monthText->setWordWrap(true);
    month->addWidget(monthText);
    auto* day = new QHBoxLayout;
    // The range is 1 to 31 and the start value is 1, which matches the "st" suffix set on the
    // label below, so the label is right before any step.
    udMonthBegin = new TUpDown(1, 31, pMonthStart);
    udMonthBegin->setObjectName(QStringLiteral("udMonthBegin"));
    udMonthBegin->setValue(1);
    // This is the spin box's own edit box; typing into it emits no Stepped, so the suffix label
    // follows arrow and wheel steps only.
    eMonthBegin = udMonthBegin->Edit();
    eMonthBegin->setObjectName(QStringLiteral("eMonthBegin"));
    LDateSuffix = new QLabel(QStringLiteral("st"), pMonthStart);
    LDateSuffix->setObjectName(QStringLiteral("LDateSuffix"));
    day->setSpacing(2);
    day->addWidget(udMonthBegin);
    day->addWidget(LDateSuffix);
    day->addSpacing(4);
    day->addWidget(new QLabel(QStringLiteral("of the month"), pMonthStart));
    day->addStretch(1);
    month->addLayout(day);
    month->addStretch(1);
    Pages->addWidget(pMonthStart);

    BBack = new QPushButton(QStringLiteral("&Back"), this);
    BBack->setObjectName(QStringLiteral("BBack"));
    BBack->setAutoDefault(false);
    BBack->setEnabled(false);
    // Back sits at x 252 (422 - 170) and y 137 (174 - 37); Next at x 337 leaves an 8-pixel gap
    // after Back's 77-pixel width.
    BBack->setGeometry(ClientWidth - 170, ClientHeight - 37, 77, 27);
    BNext = new QPushButton(QStringLiteral("&Next"), this);
    BNext->setObjectName(QStringLiteral("BNext"));
    BNext->setDefault(true);
    BNext->setGeometry(ClientWidth - 85, ClientHeight - 37, 77, 27);

    connect(BNext, &QPushButton::clicked, this, &TFWizard::BNextClick);
    connect(BBack, &QPushButton::clicked, this, &TFWizard::BBackClick);
    connect(bAutoSelect, &QPushButton::clicked, this, &TFWizard::bAutoSelectClick);
    connect(udMonthBegin, &TUpDown::Stepped, this, &TFWizard::udMonthBeginChangingEx);

    CentreWindow(*this, nullptr);

    // Runs last, once every widget it touches exists.
    FormCreate();
}

void TFWizard::FormCreate() {
    // Sets the page directly rather than through ShowPage, so no hide hook runs; the show hook is
    // called by hand instead.
    Pages->setCurrentWidget(pAdapter);
    pAdapterShow();
    // The data mine has chosen a default already; it comes first.
    FillAdapterList(objects_.dataMine, *cbAdapters);
}

void TFWizard::ShowPage(int index) {
    // Out-of-range indexes and the page already shown are ignored, so hide and show hooks never
    // run for a page that does not change.
    if (index < 0 || index >= Pages->count() || index == Pages->currentIndex())
        return;
    // The hide hook runs before the switch: leaving the adapter page enables Back, and leaving the
    // month page puts "Next" back on the button.
    if (Pages->currentWidget() == pAdapter)
        pAdapterHide();
    else if (Pages->currentWidget() == pMonthStart)
        pMonthStartHide();
    Pages->setCurrentIndex(index);
    if (Pages->currentWidget() == pAdapter)
        pAdapterShow();
    else if (Pages->currentWidget() == pMonthStart)
        pMonthStartShow();
}

void TFWizard::pAdapterShow() {
    BBack->setEnabled(false);
}

void TFWizard::pAdapterHide() {
    BBack->setEnabled(true);
}

void TFWizard::pMonthStartShow() {
    BNext->setText(QStringLiteral("Finish"));
}

void TFWizard::pMonthStartHide() {
    BNext->setText(QStringLiteral("Next"));
}

void TFWizard::BNextClick() {
    // With two pages, Next on index 1 finishes, and on index 0 it moves to index 1.
    if (Pages->currentIndex() == Pages->count() - 1)
        FinishWizard();
    else
        ShowPage(Pages->currentIndex() + 1);
}

void TFWizard::BBackClick() {
    if (Pages->currentIndex() > 0)
        ShowPage(Pages->currentIndex() - 1);
}

void TFWizard::bAutoSelectClick() {
    SelectAutoDetectedAdapter(objects_.dataMine, *cbAdapters);
}

void TFWizard::udMonthBeginChangingEx(int value) {
    // Reached only from Stepped, so a typed day leaves the suffix as it was.
    LDateSuffix->setText(OrdinalSuffix(value));
}

void TFWizard::FinishWizard() {
    // Any failure leaves the wizard open, without a word; what was written stays written.
    try {
        TDataMine* dataMine = objects_.dataMine;
        TSettingsFile* settings = objects_.settings;
        // An empty adapter list gives currentIndex -1; this case and missing objects all end in
        // the catch below.
        if (cbAdapters->currentIndex() < 0 || !dataMine || !settings)
            throw std::runtime_error("no adapter to watch");
        // The key comes from the combo box's displayed text, not from stored item data.
        const QString key = AdapterKeyOf(cbAdapters->currentText());
        // The adapter is selected in the data mine before either setting is written, and this
        // selection holds even if a write fails afterwards.
        dataMine->SelectAdapter(key);
        // The stored offset is the day minus one: day 10 is written as 9, and day 1 as 0. If the
        // offset write fails, the adapter key is not attempted.
        if (!settings->Write(Setting::monthoffset, udMonthBegin->value() - 1) ||
            !settings->Write(Setting::activeadapter, key))
            throw std::runtime_error("settings not written");
        // Reached only after both writes have succeeded.
        accept();
    } catch (...) {
        // The user may try again, or leave with Escape; the next start asks once more.
    }
}
