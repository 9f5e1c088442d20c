#pragma once

#include "ui/editor/EditorPage.h"

class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class TColourList;
class TFInsertables;
class TPropertyBinder;
class TTextMemo;

// The text, its font and its justification. The memo previews the font, style, colour and
// justification; what OK stores is read back from the memo.
class TTextPage final : public TEditorPage {
public:
    TTextPage(TEditedElement& edited, TPropertyBinder& binder, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Bind(TPropertyBinder& binder);
    void FontNameDoubleClick();
    void SizeChange();
    void SetMemoFont(const QFont& font);
    void ShowMemoColour();
    void ToggleMemoStyle(QToolButton* button);
    // 0 left, 1 centre, 2 right.
    void SetMemoJustify(int justify);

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
};
