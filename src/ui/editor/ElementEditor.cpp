#include "ui/editor/ElementEditor.h"

#include "components/ThemeGraph.h"
#include "config/Errors.h"
#include "document/ThemeErrors.h"
#include "document/ThemeProperty.h"
#include "seams/Dialogs.h"
#include "seams/Messages.h"
#include "theme/Composition.h"
#include "theme/Theme.h"
#include "theme/ThemeElements.h"
#include "ui/dialogs/Icons.h"
#include "ui/editor/EditorControls.h"
#include "ui/editor/Insertables.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <exception>
#include <vector>

namespace {
const QString kRenameHint = QStringLiteral(" (click to Rename)");
constexpr TThemeColour kWhite = 16777215;
constexpr int kPageMargin = 8;

// Blanks and control characters off both ends, as typed names and texts are stored.
QString TrimControl(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

int IntegerOr(const QString& text, const char* fallback) {
    try {
        return ToInteger(text);
    } catch (const EConvertError&) {
        try {
            return ToInteger(QString::fromLatin1(fallback));
        } catch (const EConvertError&) {
            return 0;
        }
    }
}

bool BooleanOf(const TProperty& property, const QString& text) {
    try {
        return ToBoolean(text);
    } catch (const EConvertError&) {
        if (property.Type == TPropertyType::LenientBoolean)
            return false;
        return QString::fromLatin1(property.EditorDefault) == QLatin1String("true");
    }
}

QString BooleanText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A real in the user's notation; a text that is no number stands for the editor's default.
QString RealText(const QString& text, const char* fallback) {
    double value = 0;
    try {
        value = ToReal(TrimControl(text));
    } catch (const EConvertError&) {
        value = ToReal(QString::fromLatin1(fallback));
    }
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

QLabel* Caption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

QComboBox* NewList(const QString& name, const QStringList& items, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    return list;
}

QCheckBox* NewCheck(const QString& name, const QString& caption, QWidget* parent) {
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    return check;
}

QLineEdit* NewEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* NewButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// An up-down with its number box; the box is named too where the form names it.
QSpinBox* NewUpDown(const QString& name, int minimum, int maximum, QWidget* parent,
                    const QString& boxName = {}) {
    auto* upDown = new QSpinBox(parent);
    upDown->setObjectName(name);
    upDown->setRange(minimum, maximum);
    upDown->setMinimumWidth(64);
    if (!boxName.isEmpty())
        if (auto* box = upDown->findChild<QLineEdit*>())
            box->setObjectName(boxName);
    return upDown;
}

QSlider* NewTrack(const QString& name, QWidget* parent) {
    auto* track = new QSlider(Qt::Horizontal, parent);
    track->setObjectName(name);
    track->setRange(0, 100);
    track->setTickPosition(QSlider::TicksBelow);
    track->setTickInterval(10);
    track->setPageStep(10);
    return track;
}

// "Most Transparent" under the left end of a track bar, "Most Opaque" under the right.
QWidget* TrackEnds(QWidget* parent) {
    auto* ends = new QWidget(parent);
    auto* row = new QHBoxLayout(ends);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Caption(QStringLiteral("Most Transparent"), ends));
    row->addStretch();
    row->addWidget(Caption(QStringLiteral("Most Opaque"), ends));
    return ends;
}

QFrame* Rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Four lines aligned like the text of a justification button.
QIcon JustifyIcon(Qt::Alignment alignment) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    const int widths[] = {12, 8, 12, 6};
    for (int i = 0; i < 4; ++i) {
        const int width = widths[i];
        int left = 2;
        if (alignment & Qt::AlignHCenter)
            left = 2 + (12 - width) / 2;
        else if (alignment & Qt::AlignRight)
            left = 14 - width;
        painter.drawLine(left, 3 + i * 3, left + width - 1, 3 + i * 3);
    }
    return QIcon(pixmap);
}

// A large "A" over a small one: the picture beside the font name.
QPixmap FontPicture() {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(QColor(30, 60, 140));
    painter.drawText(QRect(0, 0, 14, 20), Qt::AlignCenter, QStringLiteral("A"));
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor(160, 40, 40));
    painter.drawText(QRect(10, 6, 10, 14), Qt::AlignCenter, QStringLiteral("a"));
    return pixmap;
}

QToolButton* NewToggle(const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setFixedSize(26, 26);
    return button;
}

QToolButton* NewStyleToggle(const QString& name, const QString& caption, QWidget* parent) {
    QToolButton* button = NewToggle(name, parent);
    button->setText(caption);
    QFont font = button->font();
    font.setBold(caption == QLatin1String("B"));
    font.setItalic(caption == QLatin1String("I"));
    font.setUnderline(caption == QLatin1String("U"));
    button->setFont(font);
    return button;
}

// A label and control per row, at the top of a page.
QGridLayout* FormGrid(QWidget* page) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(2, 1);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->addLayout(grid);
    column->addStretch();
    return grid;
}

void AddRow(QGridLayout* grid, const QString& caption, QWidget* control, QWidget* parent) {
    const int row = grid->rowCount();
    grid->addWidget(Caption(caption, parent), row, 0);
    grid->addWidget(control, row, 1, Qt::AlignLeft);
}

const QStringList kBackgroundStyles{QStringLiteral("Solid"), QStringLiteral("Transparent")};
const QStringList kBorderStyles{QStringLiteral("Solid"), QStringLiteral("Dashed"),
                                QStringLiteral("Dotted"), QStringLiteral("Transparent")};

// The "plot" children of a graph's "plots", in document order.
std::vector<pugi::xml_node> PlotNodes(pugi::xml_node element) {
    std::vector<pugi::xml_node> plots;
    for (pugi::xml_node plot = element.child("plots").child("plot"); plot;
         plot = plot.next_sibling("plot"))
        plots.push_back(plot);
    return plots;
}

TThemeColour PlotColour(pugi::xml_node plot, const char* fallback) {
    const pugi::xml_attribute colour = plot.attribute(Props::PlotColour.Path.First);
    if (!colour)
        return IntegerOr(QString::fromLatin1(fallback), fallback);
    return IntegerOr(QString::fromUtf8(colour.value()), fallback);
}

QString PlotValue(pugi::xml_node plot) {
    return ThemeProperty::TextAttribute(plot, Props::PlotValue.Path.First,
                                        QString::fromLatin1(Props::PlotValue.EditorDefault));
}
} // namespace

TFElementWizard::TFElementWizard(TThemeElement* element, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      element_(element), kind_(element ? element->Kind() : QString()) {
    setObjectName(QStringLiteral("FElementWizard"));
    setWindowTitle(QStringLiteral("Element Designer"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CreateHeader();
    column->addWidget(lTitle->parentWidget());
    column->addWidget(Rule(this));

    ContentPages = new QStackedWidget(this);
    ContentPages->setObjectName(QStringLiteral("ContentPages"));
    ContentPages->addWidget(CreateImagePage());
    ContentPages->addWidget(CreateTextPage());
    ContentPages->addWidget(CreateGraphPage());
    ContentPages->addWidget(CreateShapePage());
    ContentPages->addWidget(CreateDisplayPage());
    ContentPages->addWidget(CreateProgressPage());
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
    connect(bOK, &QPushButton::clicked, this, &TFElementWizard::bOKClick);

    BindSpecialControls();

    QWidget* page = pImage;
    if (kind_ == QLatin1String("TEXT"))
        page = pText;
    else if (kind_ == QLatin1String("GRAPH"))
        page = pGraph;
    else if (kind_ == QLatin1String("SHAPE"))
        page = pShape;
    else if (kind_ == QLatin1String("PROGRESS"))
        page = pProgress;
    else if (kind_ == QLatin1String("DISPLAY"))
        page = pDisplay;
    ContentPages->setCurrentWidget(page);
    GraphPages->setCurrentWidget(pOptions);
    ProgressPages->setCurrentWidget(pAppearance);

    if (element_) {
        if (page == pDisplay)
            FillTrayHintList();
        LoadPage();
        if (page == pGraph)
            FillPlots();
        lElementName->setText(element_->Name() + kRenameHint);
    }

    // Every page has room for the largest: the dialog keeps one size whatever the kind.
    layout()->activate();
    setFixedSize(sizeHint().expandedTo(QSize(471, 362)));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    if (Theme && element_) {
        TTheme* theme = Theme;
        // A rebuilt theme has freed every element it had; a removal may have freed this one.
        themeHandler_ = theme->AddChangeHandler([this, theme](const TThemeChange& change) {
            if (element_ && (change.What == TThemeChange::Built ||
                             (change.What == TThemeChange::ElementRemoved &&
                              theme->Elements().IndexOf(element_) < 0)))
                ElementLeftTheme();
        });
    }
}

TFElementWizard::~TFElementWizard() {
    if (themeHandler_ && Theme)
        Theme->RemoveChangeHandler(themeHandler_);
}

void TFElementWizard::ElementLeftTheme() {
    // Another theme was loaded or the element deleted (a package handed over by a second start
    // while the dialog is open): nothing may touch the element any more.
    element_ = nullptr;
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
    connect(lElementName, &TClickLabel::Clicked, this, &TFElementWizard::lElementNameClick);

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

TColourSwatch* TFElementWizard::NewSwatch(const QString& name) {
    auto* swatch = new TColourSwatch(name, this);
    connect(swatch, &TColourSwatch::Pressed, this, &TFElementWizard::SwatchMouseDown);
    return swatch;
}

QWidget* TFElementWizard::CreateImagePage() {
    pImage = new QWidget(this);
    pImage->setObjectName(QStringLiteral("pImage"));
    auto* column = new QVBoxLayout(pImage);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->addWidget(Caption(QStringLiteral("Path to image file:"), pImage));
    auto* row = new QHBoxLayout;
    eImagePath = NewEdit(QStringLiteral("eImagePath"), pImage);
    bImageBrowse = NewButton(QStringLiteral("bImageBrowse"), QStringLiteral("Browse.."), pImage);
    connect(bImageBrowse, &QPushButton::clicked, this, &TFElementWizard::bImageBrowseClick);
    row->addWidget(eImagePath, 1);
    row->addWidget(bImageBrowse);
    column->addLayout(row);
    column->addStretch();
    return pImage;
}

QWidget* TFElementWizard::CreateTextPage() {
    pText = new QWidget(this);
    pText->setObjectName(QStringLiteral("pText"));
    auto* column = new QVBoxLayout(pText);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(4);
    iTextFontIcon = new QLabel(pText);
    iTextFontIcon->setObjectName(QStringLiteral("iTextFontIcon"));
    iTextFontIcon->setPixmap(FontPicture());
    eTextFontName = NewEdit(QStringLiteral("eTextFontName"), pText);
    eTextFontName->setToolTip(QStringLiteral("Double click to change font preferences"));
    eTextFontName->installEventFilter(this);
    udTextSize =
        NewUpDown(QStringLiteral("udTextSize"), 4, 999, pText, QStringLiteral("eTextSize"));
    eTextSize = udTextSize->findChild<QLineEdit*>(QStringLiteral("eTextSize"));
    if (eTextSize)
        eTextSize->setReadOnly(true);
    connect(udTextSize, &QSpinBox::valueChanged, this, &TFElementWizard::udTextSizeChange);
    bTextBold = NewStyleToggle(QStringLiteral("bTextBold"), QStringLiteral("B"), pText);
    bTextItalic = NewStyleToggle(QStringLiteral("bTextItalic"), QStringLiteral("I"), pText);
    bTextUnderline = NewStyleToggle(QStringLiteral("bTextUnderline"), QStringLiteral("U"), pText);
    connect(bTextBold, &QToolButton::clicked, this, &TFElementWizard::bTextBoldClick);
    connect(bTextItalic, &QToolButton::clicked, this, &TFElementWizard::bTextItalicClick);
    connect(bTextUnderline, &QToolButton::clicked, this, &TFElementWizard::bTextUnderlineClick);
    bJustLeft = NewToggle(QStringLiteral("bJustLeft"), pText);
    bJustCenter = NewToggle(QStringLiteral("bJustCenter"), pText);
    bJustRight = NewToggle(QStringLiteral("bJustRight"), pText);
    bJustLeft->setIcon(JustifyIcon(Qt::AlignLeft));
    bJustCenter->setIcon(JustifyIcon(Qt::AlignHCenter));
    bJustRight->setIcon(JustifyIcon(Qt::AlignRight));
    auto* justify = new QButtonGroup(pText);
    justify->addButton(bJustLeft);
    justify->addButton(bJustCenter);
    justify->addButton(bJustRight);
    connect(bJustLeft, &QToolButton::clicked, this, &TFElementWizard::bJustLeftClick);
    connect(bJustCenter, &QToolButton::clicked, this, &TFElementWizard::bJustCenterClick);
    connect(bJustRight, &QToolButton::clicked, this, &TFElementWizard::bJustRightClick);
    tools->addWidget(iTextFontIcon);
    tools->addWidget(eTextFontName, 1);
    tools->addWidget(udTextSize);
    tools->addSpacing(6);
    tools->addWidget(bTextBold);
    tools->addWidget(bTextItalic);
    tools->addWidget(bTextUnderline);
    tools->addSpacing(6);
    tools->addWidget(bJustLeft);
    tools->addWidget(bJustCenter);
    tools->addWidget(bJustRight);
    column->addLayout(tools);

    auto* middle = new QHBoxLayout;
    eTextContent = new TTextMemo(QStringLiteral("eTextContent"), pText);
    eTextContent->setMinimumHeight(120);
    AcceptInsertables(eTextContent);
    TextInserables = new TFInsertables(QStringLiteral("TextInserables"), pText);
    middle->addWidget(eTextContent, 1);
    middle->addWidget(TextInserables);
    column->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    cbTextColour = new TColourList(QStringLiteral("cbTextColour"), pText);
    cbTextColour->setMinimumWidth(150);
    connect(cbTextColour, &TColourList::ColourChanged, this, &TFElementWizard::cbTextColourChange);
    eTextLineSpacing = NewEdit(QStringLiteral("eTextLineSpacing"), pText);
    eTextLineSpacing->setFixedWidth(60);
    bottom->addWidget(cbTextColour);
    bottom->addStretch();
    bottom->addWidget(Caption(QStringLiteral("Line Spacing:"), pText));
    bottom->addWidget(eTextLineSpacing);
    column->addLayout(bottom);
    return pText;
}

QWidget* TFElementWizard::CreateGraphPage() {
    pGraph = new QWidget(this);
    pGraph->setObjectName(QStringLiteral("pGraph"));
    auto* row = new QHBoxLayout(pGraph);
    row->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    GraphPages = new QTabWidget(pGraph);
    GraphPages->setObjectName(QStringLiteral("GraphPages"));
    GraphInsertables = new TFInsertables(QStringLiteral("GraphInsertables"), pGraph);
    row->addWidget(GraphPages, 1);
    row->addWidget(GraphInsertables);

    // Options.
    pOptions = new QWidget(GraphPages);
    pOptions->setObjectName(QStringLiteral("pOptions"));
    {
        auto* column = new QVBoxLayout(pOptions);
        column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
        auto* scale = new QHBoxLayout;
        eGraphScaleSize = NewEdit(QStringLiteral("eGraphScaleSize"), pOptions);
        AcceptInsertables(eGraphScaleSize);
        scale->addWidget(Caption(QStringLiteral("Maximum data axis size:"), pOptions));
        scale->addWidget(eGraphScaleSize, 1);
        column->addLayout(scale);
        cbGraphAutoScale =
            NewCheck(QStringLiteral("cbGraphAutoScale"),
                     QStringLiteral("Automatically resize axis to fit data"), pOptions);
        column->addWidget(cbGraphAutoScale);
        auto* buffer = new QHBoxLayout;
        udGraphBufferSize = NewUpDown(QStringLiteral("udGraphBufferSize"), 2, 500, pOptions,
                                      QStringLiteral("eGraphBufferSize"));
        eGraphBufferSize =
            udGraphBufferSize->findChild<QLineEdit*>(QStringLiteral("eGraphBufferSize"));
        buffer->addWidget(Caption(QStringLiteral("Plot buffer:"), pOptions));
        buffer->addWidget(udGraphBufferSize);
        buffer->addWidget(Caption(QStringLiteral("periods"), pOptions));
        buffer->addStretch();
        column->addLayout(buffer);
        column->addSpacing(4);
        column->addWidget(Caption(QStringLiteral("Transparency:"), pOptions));
        trackgraphOpacity = NewTrack(QStringLiteral("trackgraphOpacity"), pOptions);
        column->addWidget(trackgraphOpacity);
        column->addWidget(TrackEnds(pOptions));
        cbGraphAntialias =
            NewCheck(QStringLiteral("cbGraphAntialias"),
                     QStringLiteral("Anti-alias graph data region for smoother edges"), pOptions);
        column->addWidget(cbGraphAntialias);
        column->addStretch();
    }
    GraphPages->addTab(pOptions, QStringLiteral("Options"));

    // Schemes.
    pSchemes = new QWidget(GraphPages);
    pSchemes->setObjectName(QStringLiteral("pSchemes"));
    {
        QGridLayout* grid = FormGrid(pSchemes);
        sGraphBackgroundColour = NewSwatch(QStringLiteral("sGraphBackgroundColour"));
        cbGraphBackgroundStyle =
            NewList(QStringLiteral("cbGraphBackgroundStyle"), kBackgroundStyles, pSchemes);
        sGraphBorderColour = NewSwatch(QStringLiteral("sGraphBorderColour"));
        udGraphBorderThickness =
            NewUpDown(QStringLiteral("udGraphBorderThickness"), 0, 100, pSchemes);
        cbGraphBorderStyle = NewList(QStringLiteral("cbGraphBorderStyle"), kBorderStyles, pSchemes);
        cGraphShowScales = NewCheck(QStringLiteral("cGraphShowScales"),
                                    QStringLiteral("Show scale numbers"), pSchemes);
        bGraphScalesFont =
            NewButton(QStringLiteral("bGraphScalesFont"), QStringLiteral(".."), pSchemes);
        bGraphScalesFont->setFixedWidth(32);
        connect(bGraphScalesFont, &QPushButton::clicked, this,
                &TFElementWizard::bGraphScalesFontClick);
        sGraphScalesFontColour = NewSwatch(QStringLiteral("sGraphScalesFontColour"));
        AddRow(grid, QStringLiteral("Background:"), sGraphBackgroundColour, pSchemes);
        AddRow(grid, QStringLiteral("Background style:"), cbGraphBackgroundStyle, pSchemes);
        AddRow(grid, QStringLiteral("Border:"), sGraphBorderColour, pSchemes);
        AddRow(grid, QStringLiteral("Thickness:"), udGraphBorderThickness, pSchemes);
        AddRow(grid, QStringLiteral("Border style:"), cbGraphBorderStyle, pSchemes);
        grid->addWidget(cGraphShowScales, grid->rowCount(), 0, 1, 3);
        AddRow(grid, QStringLiteral("Scale Font:"), bGraphScalesFont, pSchemes);
        AddRow(grid, QStringLiteral("Font Colour:"), sGraphScalesFontColour, pSchemes);
    }
    GraphPages->addTab(pSchemes, QStringLiteral("Schemes"));

    // Plots.
    pPlots = new QWidget(GraphPages);
    pPlots->setObjectName(QStringLiteral("pPlots"));
    {
        auto* column = new QVBoxLayout(pPlots);
        column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
        column->addWidget(Caption(QStringLiteral("Plots are drawn from top to bottom"), pPlots));
        auto* middle = new QHBoxLayout;
        lGraphPlots = new QListWidget(pPlots);
        lGraphPlots->setObjectName(QStringLiteral("lGraphPlots"));
        lGraphPlots->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(lGraphPlots, &QListWidget::currentRowChanged, this,
                &TFElementWizard::lGraphPlotsClick);
        auto* buttons = new QVBoxLayout;
        bGraphPlotAdd = NewButton(QStringLiteral("bGraphPlotAdd"), QStringLiteral("&Add"), pPlots);
        bGraphPlotDelete =
            NewButton(QStringLiteral("bGraphPlotDelete"), QStringLiteral("&Delete"), pPlots);
        bGraphPlotSendForward = NewButton(QStringLiteral("bGraphPlotSendForward"),
                                          QStringLiteral("S&end Forward"), pPlots);
        bGraphPlotSendBackward = NewButton(QStringLiteral("bGraphPlotSendBackward"),
                                           QStringLiteral("&Send Backward"), pPlots);
        connect(bGraphPlotAdd, &QPushButton::clicked, this, &TFElementWizard::bGraphPlotAddClick);
        connect(bGraphPlotDelete, &QPushButton::clicked, this,
                &TFElementWizard::bGraphPlotDeleteClick);
        connect(bGraphPlotSendForward, &QPushButton::clicked, this,
                &TFElementWizard::bGraphPlotSendForwardClick);
        connect(bGraphPlotSendBackward, &QPushButton::clicked, this,
                &TFElementWizard::bGraphPlotSendBackwardClick);
        for (QPushButton* b :
             {bGraphPlotAdd, bGraphPlotDelete, bGraphPlotSendForward, bGraphPlotSendBackward})
            buttons->addWidget(b);
        buttons->addStretch();
        middle->addWidget(lGraphPlots, 1);
        middle->addLayout(buttons);
        column->addLayout(middle, 1);
        auto* entry = new QHBoxLayout;
        eGraphPlotValue = NewEdit(QStringLiteral("eGraphPlotValue"), pPlots);
        AcceptInsertables(eGraphPlotValue);
        sGraphPlotColour = NewSwatch(QStringLiteral("sGraphPlotColour"));
        sGraphPlotColour->SetColour(IntegerOr(QString(), Props::PlotColour.EditorDefault));
        entry->addWidget(eGraphPlotValue, 1);
        entry->addWidget(sGraphPlotColour);
        column->addLayout(entry);
    }
    GraphPages->addTab(pPlots, QStringLiteral("Plots"));
    return pGraph;
}

QWidget* TFElementWizard::CreateShapePage() {
    pShape = new QWidget(this);
    pShape->setObjectName(QStringLiteral("pShape"));
    QGridLayout* grid = FormGrid(pShape);
    cbShapeStyle = NewList(QStringLiteral("cbShapeStyle"),
                           {QStringLiteral("Rectangle"), QStringLiteral("Circle")}, pShape);
    sShapeBackgroundColour = NewSwatch(QStringLiteral("sShapeBackgroundColour"));
    cbShapeBackgroundStyle =
        NewList(QStringLiteral("cbShapeBackgroundStyle"), kBackgroundStyles, pShape);
    sShapeBorderColour = NewSwatch(QStringLiteral("sShapeBorderColour"));
    udShapeBorderThickness = NewUpDown(QStringLiteral("udShapeBorderThickness"), 0, 100, pShape);
    cbShapeBorderStyle = NewList(QStringLiteral("cbShapeBorderStyle"), kBorderStyles, pShape);
    AddRow(grid, QStringLiteral("Shape:"), cbShapeStyle, pShape);
    AddRow(grid, QStringLiteral("Background:"), sShapeBackgroundColour, pShape);
    AddRow(grid, QStringLiteral("Background style:"), cbShapeBackgroundStyle, pShape);
    AddRow(grid, QStringLiteral("Border:"), sShapeBorderColour, pShape);
    AddRow(grid, QStringLiteral("Thickness:"), udShapeBorderThickness, pShape);
    AddRow(grid, QStringLiteral("Border style:"), cbShapeBorderStyle, pShape);
    return pShape;
}

QWidget* TFElementWizard::CreateProgressPage() {
    pProgress = new QWidget(this);
    pProgress->setObjectName(QStringLiteral("pProgress"));
    auto* row = new QHBoxLayout(pProgress);
    row->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    ProgressPages = new QTabWidget(pProgress);
    ProgressPages->setObjectName(QStringLiteral("ProgressPages"));
    row->addWidget(ProgressPages);

    pAppearance = new QWidget(ProgressPages);
    pAppearance->setObjectName(QStringLiteral("pAppearance"));
    {
        QGridLayout* grid = FormGrid(pAppearance);
        sProgressBackgroundColour = NewSwatch(QStringLiteral("sProgressBackgroundColour"));
        cbProgressBackgroundStyle =
            NewList(QStringLiteral("cbProgressBackgroundStyle"), kBackgroundStyles, pAppearance);
        sProgressBorderColour = NewSwatch(QStringLiteral("sProgressBorderColour"));
        udProgressBorderThickness =
            NewUpDown(QStringLiteral("udProgressBorderThickness"), 0, 100, pAppearance);
        cbProgressBorderStyle =
            NewList(QStringLiteral("cbProgressBorderStyle"), kBorderStyles, pAppearance);
        sProgressProgressColour = NewSwatch(QStringLiteral("sProgressProgressColour"));
        cProgressVertical = NewCheck(QStringLiteral("cProgressVertical"),
                                     QStringLiteral("Vertical progress bar"), pAppearance);
        connect(cProgressVertical, &QCheckBox::toggled, this,
                &TFElementWizard::cProgressVerticalClick);
        AddRow(grid, QStringLiteral("Background:"), sProgressBackgroundColour, pAppearance);
        AddRow(grid, QStringLiteral("Background style:"), cbProgressBackgroundStyle, pAppearance);
        AddRow(grid, QStringLiteral("Border:"), sProgressBorderColour, pAppearance);
        AddRow(grid, QStringLiteral("Thickness:"), udProgressBorderThickness, pAppearance);
        AddRow(grid, QStringLiteral("Border style:"), cbProgressBorderStyle, pAppearance);
        AddRow(grid, QStringLiteral("Progress colour:"), sProgressProgressColour, pAppearance);
        grid->addWidget(cProgressVertical, grid->rowCount(), 0, 1, 3);
    }
    ProgressPages->addTab(pAppearance, QStringLiteral("Appearance"));

    pLabels = new QWidget(ProgressPages);
    pLabels->setObjectName(QStringLiteral("pLabels"));
    {
        QGridLayout* grid = FormGrid(pLabels);
        cProgressShowPercentage =
            NewCheck(QStringLiteral("cProgressShowPercentage"),
                     QStringLiteral("Show percentage on progress bar"), pLabels);
        cbProgressAlignment = NewList(
            QStringLiteral("cbProgressAlignment"),
            {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")}, pLabels);
        bProgressFont = NewButton(QStringLiteral("bProgressFont"), QStringLiteral(".."), pLabels);
        bProgressFont->setFixedWidth(32);
        connect(bProgressFont, &QPushButton::clicked, this, &TFElementWizard::bProgressFontClick);
        sProgressFontColour = NewSwatch(QStringLiteral("sProgressFontColour"));
        cProgressBold = NewCheck(QStringLiteral("cProgressBold"), QStringLiteral("Bold"), pLabels);
        grid->addWidget(cProgressShowPercentage, 0, 0, 1, 3);
        AddRow(grid, QStringLiteral("Alignment:"), cbProgressAlignment, pLabels);
        AddRow(grid, QStringLiteral("Scale Font:"), bProgressFont, pLabels);
        AddRow(grid, QStringLiteral("Font Colour:"), sProgressFontColour, pLabels);
        grid->addWidget(cProgressBold, grid->rowCount(), 0, 1, 3);
    }
    ProgressPages->addTab(pLabels, QStringLiteral("Labels"));

    pData = new QWidget(ProgressPages);
    pData->setObjectName(QStringLiteral("pData"));
    {
        auto* sides = new QHBoxLayout(pData);
        sides->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
        auto* fields = new QVBoxLayout;
        eProgressMaximum = NewEdit(QStringLiteral("eProgressMaximum"), pData);
        eProgressValue = NewEdit(QStringLiteral("eProgressValue"), pData);
        AcceptInsertables(eProgressMaximum);
        AcceptInsertables(eProgressValue);
        fields->addWidget(Caption(QStringLiteral("Progress maximum:"), pData));
        fields->addWidget(eProgressMaximum);
        fields->addSpacing(6);
        fields->addWidget(Caption(QStringLiteral("Progress value:"), pData));
        fields->addWidget(eProgressValue);
        fields->addStretch();
        treeTextInsertables = new TInsertablesTree(pData);
        sides->addLayout(fields, 1);
        sides->addWidget(treeTextInsertables);
    }
    ProgressPages->addTab(pData, QStringLiteral("Data"));
    return pProgress;
}

QWidget* TFElementWizard::CreateDisplayPage() {
    pDisplay = new QWidget(this);
    pDisplay->setObjectName(QStringLiteral("pDisplay"));
    auto* column = new QVBoxLayout(pDisplay);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);

    column->addWidget(Caption(QStringLiteral("Transparency:"), pDisplay));
    trackDisplayOpacity = NewTrack(QStringLiteral("trackDisplayOpacity"), pDisplay);
    column->addWidget(trackDisplayOpacity);
    column->addWidget(TrackEnds(pDisplay));
    column->addSpacing(4);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(3, 1);
    sDisplayColour = NewSwatch(QStringLiteral("sDisplayColour"));
    cUseGlassColour =
        NewCheck(QStringLiteral("cUseGlassColour"),
                 QStringLiteral("Use Vista glass colour (Windows Vista Only)"), pDisplay);
    grid->addWidget(Caption(QStringLiteral("Colour:"), pDisplay), 0, 0);
    grid->addWidget(sDisplayColour, 0, 1, Qt::AlignLeft);
    grid->addWidget(cUseGlassColour, 0, 2, 1, 2);

    cbDisplayStyle =
        NewList(QStringLiteral("cbDisplayStyle"),
                {QStringLiteral("Borderless Window"), QStringLiteral("Single Window"),
                 QStringLiteral("Sizeable Window"), QStringLiteral("Single ToolWindow"),
                 QStringLiteral("Sizeable ToolWindow")},
                pDisplay);
    grid->addWidget(Caption(QStringLiteral("Window Style:"), pDisplay), 1, 0);
    grid->addWidget(cbDisplayStyle, 1, 1, 1, 2, Qt::AlignLeft);

    cbSystemTrayHint = new QComboBox(pDisplay);
    cbSystemTrayHint->setObjectName(QStringLiteral("cbSystemTrayHint"));
    cbSystemTrayHint->setEditable(true);
    cbSystemTrayHint->setInsertPolicy(QComboBox::NoInsert);
    cbSystemTrayHint->setMinimumWidth(160);
    bNoHint = NewButton(QStringLiteral("bNoHint"), QStringLiteral("None"), pDisplay);
    connect(bNoHint, &QPushButton::clicked, this, &TFElementWizard::bNoHintClick);
    grid->addWidget(Caption(QStringLiteral("System tray hint data:"), pDisplay), 2, 0);
    grid->addWidget(cbSystemTrayHint, 2, 1, 1, 2);
    grid->addWidget(bNoHint, 2, 3, Qt::AlignLeft);
    column->addLayout(grid);
    column->addSpacing(4);

    auto* transparency = new QHBoxLayout;
    cDisplayTransparency = NewCheck(QStringLiteral("cDisplayTransparency"),
                                    QStringLiteral("Enable transparency colour"), pDisplay);
    sDisplayTransparency = NewSwatch(QStringLiteral("sDisplayTransparency"));
    transparency->addWidget(cDisplayTransparency);
    transparency->addWidget(sDisplayTransparency);
    transparency->addStretch();
    column->addLayout(transparency);
    cUseGlass = NewCheck(QStringLiteral("cUseGlass"),
                         QStringLiteral("Use glass effect (Windows Vista Only)"), pDisplay);
    column->addWidget(cUseGlass);
    column->addStretch();
    return pDisplay;
}

// Controls that show more than their property, or share one: these load and store through
// the bindings; every other control of the table does so by its type.
void TFElementWizard::BindSpecialControls() {
    bindings_[QStringLiteral("eImagePath")] = {
        [this](const TProperty&, const QString& text) { eImagePath->setText(text); },
        [this](const TProperty&) { return TrimControl(eImagePath->text()); }};

    bindings_[QStringLiteral("eTextContent")] = {
        [this](const TProperty&, const QString& text) {
            QString lines = text;
            lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            eTextContent->SetText(lines);
        },
        [this](const TProperty&) { return TrimControl(eTextContent->Text()); }};

    bindings_[QStringLiteral("eTextFontName")] = {
        [this](const TProperty&, const QString& text) {
            eTextFontName->setText(text);
            QFont font = eTextContent->font();
            font.setFamily(text);
            SetMemoFont(font);
        },
        [this](const TProperty&) { return eTextContent->font().family(); }};

    bindings_[QStringLiteral("udTextSize")] = {
        [this](const TProperty& p, const QString& text) {
            udTextSize->setValue(IntegerOr(text, p.EditorDefault));
            udTextSizeChange();
        },
        [this](const TProperty&) { return QString::number(eTextContent->font().pointSize()); }};

    const auto styleBinding = [this](QToolButton* button) {
        return TBinding{[this, button](const TProperty& p, const QString& text) {
                            QFont font = eTextContent->font();
                            const bool on = BooleanOf(p, text);
                            if (button == bTextBold)
                                font.setBold(on);
                            else if (button == bTextItalic)
                                font.setItalic(on);
                            else
                                font.setUnderline(on);
                            SetMemoFont(font);
                        },
                        [this, button](const TProperty&) {
                            const QFont font = eTextContent->font();
                            if (button == bTextBold)
                                return BooleanText(font.bold());
                            if (button == bTextItalic)
                                return BooleanText(font.italic());
                            return BooleanText(font.underline());
                        }};
    };
    bindings_[QStringLiteral("bTextBold")] = styleBinding(bTextBold);
    bindings_[QStringLiteral("bTextItalic")] = styleBinding(bTextItalic);
    bindings_[QStringLiteral("bTextUnderline")] = styleBinding(bTextUnderline);

    bindings_[QStringLiteral("bJustLeft")] = {[this](const TProperty& p, const QString& text) {
                                                  SetMemoJustify(IntegerOr(text, p.EditorDefault));
                                              },
                                              [this](const TProperty&) {
                                                  const Qt::Alignment alignment =
                                                      eTextContent->Alignment();
                                                  if (alignment & Qt::AlignHCenter)
                                                      return QStringLiteral("1");
                                                  if (alignment & Qt::AlignRight)
                                                      return QStringLiteral("2");
                                                  return QStringLiteral("0");
                                              }};

    // The scale font of a graph and the label font of a progress bar: name and size.
    bindings_[QStringLiteral("GraphFontDialog")] = {
        [this](const TProperty& p, const QString& text) {
            if (qstrcmp(p.Path.Second, "size") == 0)
                GraphFont.setPointSize(std::max(1, IntegerOr(text, p.EditorDefault)));
            else
                GraphFont.setFamily(text);
        },
        [this](const TProperty& p) {
            if (qstrcmp(p.Path.Second, "size") == 0)
                return QString::number(GraphFont.pointSize());
            return GraphFont.family();
        }};

    // -1 is the glass colour: the check box says so, and the swatch keeps a colour of its own
    // (the editor's default) for when the box is cleared.
    bindings_[QStringLiteral("sDisplayColour")] = {
        [this](const TProperty& p, const QString& text) {
            const TThemeColour colour = IntegerOr(text, p.EditorDefault);
            cUseGlassColour->setChecked(colour == -1);
            sDisplayColour->SetColour(colour == -1 ? IntegerOr(QString(), p.EditorDefault)
                                                   : colour);
        },
        [this](const TProperty&) {
            return cUseGlassColour->isChecked() ? QStringLiteral("-1")
                                                : QString::number(sDisplayColour->Colour());
        }};
}

QString TFElementWizard::StoredValue(const TProperty& property) const {
    return element_->PeekProperty(property.Path, QString::fromLatin1(property.EditorDefault));
}

void TFElementWizard::LoadPage() {
    for (const TProperty* property : PropertiesOf(kind_))
        if (property->Place == TPropertyPlace::Child)
            LoadProperty(*property);
}

void TFElementWizard::LoadProperty(const TProperty& property) {
    const QString text = StoredValue(property);
    const QString name = QString::fromLatin1(property.Control);
    if (const auto binding = bindings_.find(name); binding != bindings_.end()) {
        binding->second.Load(property, text);
        return;
    }
    QWidget* control = findChild<QWidget*>(name);
    if (auto* swatch = qobject_cast<TColourSwatch*>(control)) {
        swatch->SetColour(IntegerOr(text, property.EditorDefault));
    } else if (auto* colours = qobject_cast<TColourList*>(control)) {
        colours->SetColour(IntegerOr(text, property.EditorDefault));
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        check->setChecked(BooleanOf(property, text));
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        if (list->isEditable()) {
            list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
            list->setEditText(text);
        } else {
            // A value that is no number selects the first entry; one outside the list selects
            // none, and OK then keeps it as it is.
            list->setCurrentIndex(IntegerOr(text, "0"));
        }
    } else if (auto* upDown = qobject_cast<QSpinBox*>(control)) {
        upDown->setValue(IntegerOr(text, property.EditorDefault));
    } else if (auto* track = qobject_cast<QSlider*>(control)) {
        track->setValue(IntegerOr(text, property.EditorDefault));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    }
}

void TFElementWizard::bOKClick() {
    if (element_) {
        const pugi::xml_node node = element_->Node();
        for (const TProperty* property : PropertiesOf(kind_)) {
            if (property->Place != TPropertyPlace::Child)
                continue;
            const QString name = QString::fromLatin1(property->Control);
            QString value;
            QWidget* control = findChild<QWidget*>(name);
            if (const auto binding = bindings_.find(name); binding != bindings_.end()) {
                value = binding->second.Store(*property);
            } else if (auto* swatch = qobject_cast<TColourSwatch*>(control)) {
                value = QString::number(swatch->Colour());
            } else if (auto* colours = qobject_cast<TColourList*>(control)) {
                value = QString::number(colours->Colour());
            } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
                value = BooleanText(check->isChecked());
            } else if (auto* list = qobject_cast<QComboBox*>(control)) {
                if (list->isEditable())
                    value = list->currentText();
                else if (list->currentIndex() >= 0)
                    value = QString::number(list->currentIndex());
                else
                    value = element_->PeekProperty(property->Path);
            } else if (auto* upDown = qobject_cast<QSpinBox*>(control)) {
                value = QString::number(upDown->value());
            } else if (auto* track = qobject_cast<QSlider*>(control)) {
                value = QString::number(track->value());
            } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                value = property->Type == TPropertyType::Real
                            ? RealText(edit->text(), property->EditorDefault)
                            : edit->text();
            } else {
                continue; // no control edits it: leave the document as it is
            }
            ThemeProperty::SetText(node, property->Path, value);
        }
    }
    accept();
}

bool TFElementWizard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == eTextFontName) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            eTextFontNameDblClick();
            return true;
        }
        if (event->type() == QEvent::Enter)
            QToolTip::showText(QCursor::pos(), eTextFontName->toolTip(), eTextFontName);
    }
    return QDialog::eventFilter(watched, event);
}

void TFElementWizard::lElementNameClick() {
    if (!element_)
        return;
    if (element_->Name() == QLatin1String("main") && element_->Kind() == QLatin1String("DISPLAY")) {
        Messages().Show(QStringLiteral("Cannot Rename"),
                        QStringLiteral("The main display element may not be renamed."),
                        MessageIcon::Warning);
        return;
    }
    const QString answer =
        Dialogs().PromptForText(QStringLiteral("Enter a new name for the element"),
                                QStringLiteral("Rename Element"), element_->Name());
    if (!element_)
        return;
    if (!answer.isEmpty()) {
        const QString current = element_->Name();
        if (!element_->SetName(TrimControl(answer)))
            Messages().Show(QStringLiteral("Cannot Rename"),
                            QStringLiteral("The element '") + current +
                                QStringLiteral("' could not be renamed because an element with "
                                               "the new name already exists"),
                            MessageIcon::Warning);
    }
    if (element_)
        lElementName->setText(element_->Name() + kRenameHint);
}

void TFElementWizard::bImageBrowseClick() {
    if (!element_ || !element_->Document())
        return;
    const QString folder = element_->Document()->Folder;
    const QString chosen = Dialogs().OpenFile(
        QStringLiteral("Browse for Image"),
        QStringLiteral("Pictures (*.bmp *.ico *.png *.jpg *.jpeg *.emf *.wmf)|"
                       "*.bmp;*.ico;*.png;*.jpg;*.jpeg;*.emf;*.wmf|All files (*)|*"),
        QString(), folder);
    if (chosen.isEmpty())
        return;
    const QFileInfo file(chosen);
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
    eImagePath->setText(QStringLiteral("%THEME:Path%\\") + file.fileName());
}

void TFElementWizard::SetMemoFont(const QFont& font) {
    eTextContent->setFont(font);
    QSignalBlocker blockBold(bTextBold), blockItalic(bTextItalic), blockUnder(bTextUnderline);
    bTextBold->setChecked(font.bold());
    bTextItalic->setChecked(font.italic());
    bTextUnderline->setChecked(font.underline());
}

void TFElementWizard::eTextFontNameDblClick() {
    const std::optional<QFont> chosen = Dialogs().ChooseFont(eTextContent->font());
    if (!chosen)
        return;
    QFont font = *chosen;
    if (font.pointSize() <= 0)
        font.setPointSize(udTextSize->value());
    eTextFontName->setText(font.family());
    SetMemoFont(font);
    // The box keeps the size within its range, and the memo follows the box.
    udTextSize->setValue(font.pointSize());
    udTextSizeChange();
}

void TFElementWizard::udTextSizeChange() {
    QFont font = eTextContent->font();
    font.setPointSize(udTextSize->value());
    SetMemoFont(font);
}

void TFElementWizard::ShowMemoColour() {
    // White text would vanish on the white memo.
    const TThemeColour colour = cbTextColour->Colour();
    eTextContent->SetTextColour(colour == kWhite ? QColor(Qt::black) : ThemeColourToQColor(colour));
}

void TFElementWizard::cbTextColourChange() {
    ShowMemoColour();
}

void TFElementWizard::ToggleMemoStyle(QToolButton* button) {
    QFont font = eTextContent->font();
    if (button == bTextBold)
        font.setBold(!font.bold());
    else if (button == bTextItalic)
        font.setItalic(!font.italic());
    else
        font.setUnderline(!font.underline());
    SetMemoFont(font);
}

void TFElementWizard::bTextBoldClick() {
    ToggleMemoStyle(bTextBold);
}
void TFElementWizard::bTextItalicClick() {
    ToggleMemoStyle(bTextItalic);
}
void TFElementWizard::bTextUnderlineClick() {
    ToggleMemoStyle(bTextUnderline);
}

void TFElementWizard::SetMemoJustify(int justify) {
    Qt::Alignment alignment = Qt::AlignLeft;
    QToolButton* button = bJustLeft;
    if (justify == 1) {
        alignment = Qt::AlignHCenter;
        button = bJustCenter;
    } else if (justify == 2) {
        alignment = Qt::AlignRight;
        button = bJustRight;
    }
    eTextContent->SetAlignment(alignment);
    button->setChecked(true);
}

void TFElementWizard::bJustLeftClick() {
    SetMemoJustify(0);
}
void TFElementWizard::bJustCenterClick() {
    SetMemoJustify(1);
}
void TFElementWizard::bJustRightClick() {
    SetMemoJustify(2);
}

void TFElementWizard::SwatchMouseDown(TColourSwatch* swatch) {
    if (!swatch)
        return;
    const QColor initial =
        swatch->Colour() == -1 ? QColor(Qt::black) : ThemeColourToQColor(swatch->Colour());
    if (const std::optional<QColor> chosen = Dialogs().ChooseColour(initial))
        swatch->SetColour(QColorToThemeColour(*chosen));
}

void TFElementWizard::ChooseGraphFont() {
    const std::optional<QFont> chosen = Dialogs().ChooseFont(GraphFont);
    if (!chosen)
        return;
    GraphFont.setFamily(chosen->family());
    if (chosen->pointSize() > 0)
        GraphFont.setPointSize(chosen->pointSize());
}

void TFElementWizard::bGraphScalesFontClick() {
    ChooseGraphFont();
}

void TFElementWizard::bProgressFontClick() {
    ChooseGraphFont();
}

void TFElementWizard::FillPlots(int select) {
    const QSignalBlocker quiet(lGraphPlots);
    lGraphPlots->clear();
    if (!element_)
        return;
    for (const pugi::xml_node plot : PlotNodes(element_->Node())) {
        auto* row = new QListWidgetItem(PlotValue(plot), lGraphPlots);
        const QColor colour = ThemeColourToQColor(PlotColour(plot, Props::PlotColour.Default));
        row->setBackground(colour);
        const int luminance =
            (299 * colour.red() + 587 * colour.green() + 114 * colour.blue()) / 1000;
        row->setForeground(luminance < 140 ? Qt::white : Qt::black);
    }
    if (select >= 0 && select < lGraphPlots->count())
        lGraphPlots->setCurrentRow(select);
}

// The plots changed in the node: the list shows them, and the graph on the display draws
// from the new set at once (its old plots may refer to a node that is gone).
void TFElementWizard::PlotsChanged(int select) {
    FillPlots(select);
    if (auto* graph = dynamic_cast<TThemeGraph*>(element_->Component())) {
        try {
            graph->BuildPlots(element_->Node().child("plots"));
        } catch (const EMeterlynError&) {
            // A plot the graph cannot read: the next build of the element reports it.
        }
    }
    if (Theme)
        Theme->Notify({TThemeChange::ElementChanged, element_});
}

void TFElementWizard::lGraphPlotsClick() {
    const int row = lGraphPlots->currentRow();
    if (!element_ || row < 0)
        return;
    const std::vector<pugi::xml_node> plots = PlotNodes(element_->Node());
    if (size_t(row) >= plots.size())
        return;
    eGraphPlotValue->setText(PlotValue(plots[size_t(row)]));
    sGraphPlotColour->SetColour(PlotColour(plots[size_t(row)], Props::PlotColour.EditorDefault));
}

void TFElementWizard::bGraphPlotAddClick() {
    if (!element_)
        return;
    pugi::xml_node plot = ThemeProperty::Node(element_->Node(), {"plots"}).append_child("plot");
    ThemeProperty::SetAttribute(plot, Props::PlotValue.Path.First,
                                TrimControl(eGraphPlotValue->text()));
    ThemeProperty::SetAttribute(plot, Props::PlotColour.Path.First,
                                QString::number(sGraphPlotColour->Colour()));
    PlotsChanged(-1);
}

void TFElementWizard::bGraphPlotDeleteClick() {
    const int row = lGraphPlots->currentRow();
    if (!element_ || row < 0)
        return;
    if (!Messages().Ask(QStringLiteral("Delete Plot"),
                        QStringLiteral("Are you sure you want to delete this plot from the graph?"),
                        MessageIcon::Question))
        return;
    if (!element_)
        return; // the theme went away while the question was open
    const std::vector<pugi::xml_node> plots = PlotNodes(element_->Node());
    if (size_t(row) >= plots.size())
        return;
    element_->Node().child("plots").remove_child(plots[size_t(row)]);
    PlotsChanged(-1);
}

void TFElementWizard::bGraphPlotSendForwardClick() {
    const int row = lGraphPlots->currentRow();
    if (!element_ || row < 0)
        return;
    const std::vector<pugi::xml_node> plots = PlotNodes(element_->Node());
    if (size_t(row) + 1 >= plots.size())
        return;
    element_->Node().child("plots").insert_move_after(plots[size_t(row)], plots[size_t(row) + 1]);
    PlotsChanged(row + 1);
}

void TFElementWizard::bGraphPlotSendBackwardClick() {
    const int row = lGraphPlots->currentRow();
    if (!element_ || row <= 0)
        return;
    const std::vector<pugi::xml_node> plots = PlotNodes(element_->Node());
    if (size_t(row) >= plots.size())
        return;
    element_->Node().child("plots").insert_move_before(plots[size_t(row)], plots[size_t(row) - 1]);
    PlotsChanged(row - 1);
}

void TFElementWizard::FillTrayHintList() {
    QStringList names;
    try {
        if (Theme) {
            TThemeElements& elements = Theme->Elements();
            for (int i = 0; i < elements.Count(); ++i)
                if (elements.Item(i).Kind() == QLatin1String("TEXT"))
                    names << elements.Item(i).Name();
        }
    } catch (const std::exception&) {
        // Whatever could be listed is offered.
    }
    names.sort(Qt::CaseInsensitive);
    const QSignalBlocker quiet(cbSystemTrayHint);
    cbSystemTrayHint->clear();
    cbSystemTrayHint->addItems(names);
    cbSystemTrayHint->setCurrentIndex(-1);
}

void TFElementWizard::bNoHintClick() {
    cbSystemTrayHint->setCurrentIndex(-1);
    cbSystemTrayHint->clearEditText();
}

void TFElementWizard::cProgressVerticalClick() {
    // The percentage is drawn on horizontal bars only.
    const bool vertical = cProgressVertical->isChecked();
    cProgressShowPercentage->setChecked(!vertical);
    cProgressShowPercentage->setEnabled(!vertical);
}

int EditElement(TThemeElement* element) {
    if (!element || !Theme) {
        Messages().Show(QStringLiteral("Invalid Theme"),
                        QStringLiteral("The element ") + (element ? element->Name() : QString()) +
                            QStringLiteral(" or the theme containing it could not be accessed"),
                        MessageIcon::Error);
        return QDialog::Rejected;
    }
    int result = QDialog::Rejected;
    std::exception_ptr failure;
    {
        TFElementWizard dialog(element);
        dialog.lElementName->setText(element->Name() + kRenameHint);
        result = dialog.exec();
        if (result == QDialog::Accepted && dialog.Element()) {
            try {
                element->Build(true);
                Theme->Notify({TThemeChange::ElementChanged, element});
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    // The display shows the change (or its absence) at once, also when the build failed.
    if (Theme)
        Theme->Composition().Refresh();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}
