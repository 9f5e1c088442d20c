#pragma once

#include "document/PropertyTable.h"
#include "raster/Bitmap32.h"

#include <QDialog>
#include <QFont>
#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TClickLabel;
class TColourList;
class TColourSwatch;
class TFInsertables;
class TInsertablesTree;
class TTextMemo;
class TThemeElement;

// Opens the element editor on one element of the active theme, modally. On OK the element is
// rebuilt from its node and the theme saved; the display is refreshed whatever the result.
// Returns QDialog::Accepted for OK and QDialog::Rejected otherwise.
int EditElement(TThemeElement* element);

// "Element Designer": every property of one element except its place and size, on the page of
// the element's kind. The controls are loaded from the element's node, or show the editor's
// default of the property table for a property the node lacks; OK writes them all back. Renaming
// and the plot commands of a graph change the node at once, whatever button closes the dialog.
class TFElementWizard final : public QDialog {
    Q_OBJECT
public:
    explicit TFElementWizard(TThemeElement* element, QWidget* parent = nullptr);
    ~TFElementWizard() override;

    // The element being edited; null once the theme dropped it while the dialog was open.
    TThemeElement* Element() const { return element_; }

    // Handlers, named after their control and event.
    void lElementNameClick();
    void bOKClick();
    void bImageBrowseClick();
    void eTextFontNameDblClick();
    void udTextSizeChange();
    void cbTextColourChange();
    void bTextBoldClick();
    void bTextItalicClick();
    void bTextUnderlineClick();
    void bJustLeftClick();
    void bJustCenterClick();
    void bJustRightClick();
    // The one handler of all twelve colour swatches.
    void SwatchMouseDown(TColourSwatch* swatch);
    void bGraphScalesFontClick();
    void bProgressFontClick();
    void lGraphPlotsClick();
    void bGraphPlotAddClick();
    void bGraphPlotDeleteClick();
    void bGraphPlotSendForwardClick();
    void bGraphPlotSendBackwardClick();
    void bNoHintClick();
    void cProgressVerticalClick();

    // Header and footer.
    QLabel* lIcon;
    QLabel* lTitle;
    TClickLabel* lElementName;
    QStackedWidget* ContentPages;
    QPushButton* bCancel;
    QPushButton* bOK;

    // Image page.
    QWidget* pImage;
    QLineEdit* eImagePath;
    QPushButton* bImageBrowse;

    // Text page.
    QWidget* pText;
    QLabel* iTextFontIcon;
    QLineEdit* eTextFontName;
    QSpinBox* udTextSize;
    QLineEdit* eTextSize;
    TColourList* cbTextColour;
    QToolButton* bTextBold;
    QToolButton* bTextItalic;
    QToolButton* bTextUnderline;
    QToolButton* bJustLeft;
    QToolButton* bJustCenter;
    QToolButton* bJustRight;
    TTextMemo* eTextContent;
    QLineEdit* eTextLineSpacing;
    TFInsertables* TextInserables;

    // Graph page with its sub-pages.
    QWidget* pGraph;
    QTabWidget* GraphPages;
    QWidget* pOptions;
    QWidget* pSchemes;
    QWidget* pPlots;
    TFInsertables* GraphInsertables;
    QLineEdit* eGraphScaleSize;
    QCheckBox* cbGraphAutoScale;
    QSpinBox* udGraphBufferSize;
    QLineEdit* eGraphBufferSize;
    QSlider* trackgraphOpacity;
    QCheckBox* cbGraphAntialias;
    TColourSwatch* sGraphBackgroundColour;
    QComboBox* cbGraphBackgroundStyle;
    TColourSwatch* sGraphBorderColour;
    QSpinBox* udGraphBorderThickness;
    QComboBox* cbGraphBorderStyle;
    QCheckBox* cGraphShowScales;
    QPushButton* bGraphScalesFont;
    TColourSwatch* sGraphScalesFontColour;
    QListWidget* lGraphPlots;
    QLineEdit* eGraphPlotValue;
    TColourSwatch* sGraphPlotColour;
    QPushButton* bGraphPlotAdd;
    QPushButton* bGraphPlotDelete;
    QPushButton* bGraphPlotSendForward;
    QPushButton* bGraphPlotSendBackward;

    // Shape page.
    QWidget* pShape;
    QComboBox* cbShapeStyle;
    TColourSwatch* sShapeBackgroundColour;
    QComboBox* cbShapeBackgroundStyle;
    TColourSwatch* sShapeBorderColour;
    QSpinBox* udShapeBorderThickness;
    QComboBox* cbShapeBorderStyle;

    // Progress page with its sub-pages.
    QWidget* pProgress;
    QTabWidget* ProgressPages;
    QWidget* pAppearance;
    QWidget* pLabels;
    QWidget* pData;
    TColourSwatch* sProgressBackgroundColour;
    QComboBox* cbProgressBackgroundStyle;
    TColourSwatch* sProgressBorderColour;
    QSpinBox* udProgressBorderThickness;
    QComboBox* cbProgressBorderStyle;
    TColourSwatch* sProgressProgressColour;
    QCheckBox* cProgressVertical;
    QCheckBox* cProgressShowPercentage;
    QComboBox* cbProgressAlignment;
    QPushButton* bProgressFont;
    TColourSwatch* sProgressFontColour;
    QCheckBox* cProgressBold;
    QLineEdit* eProgressMaximum;
    QLineEdit* eProgressValue;
    TInsertablesTree* treeTextInsertables;

    // Display page.
    QWidget* pDisplay;
    QSlider* trackDisplayOpacity;
    TColourSwatch* sDisplayColour;
    QCheckBox* cUseGlassColour;
    QComboBox* cbDisplayStyle;
    QComboBox* cbSystemTrayHint;
    QPushButton* bNoHint;
    QCheckBox* cDisplayTransparency;
    TColourSwatch* sDisplayTransparency;
    QCheckBox* cUseGlass;

    // The font of GraphFontDialog: the scale font of a graph, the label font of a progress bar.
    QFont GraphFont;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How a control that is not bound by its type alone takes and gives its property's text.
    struct TBinding {
        std::function<void(const TProperty&, const QString&)> Load;
        std::function<QString(const TProperty&)> Store;
    };

    void CreateHeader();
    QWidget* CreateImagePage();
    QWidget* CreateTextPage();
    QWidget* CreateGraphPage();
    QWidget* CreateShapePage();
    QWidget* CreateProgressPage();
    QWidget* CreateDisplayPage();
    TColourSwatch* NewSwatch(const QString& name);
    void BindSpecialControls();

    void LoadPage();
    void LoadProperty(const TProperty& property);
    QString StoredValue(const TProperty& property) const;
    void FillTrayHintList();

    void SetMemoFont(const QFont& font);
    void ShowMemoColour();
    void ToggleMemoStyle(QToolButton* button);
    void SetMemoJustify(int justify);

    void FillPlots(int select = -1);
    void PlotsChanged(int select);
    void ChooseGraphFont();
    void ElementLeftTheme();

    TThemeElement* element_;
    QString kind_;
    std::map<QString, TBinding> bindings_;
    int themeHandler_ = 0;
};
