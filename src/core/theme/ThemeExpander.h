#pragma once

#include "document/ThemeComponent.h"
#include "usage/DataItems.h"

#include <QHash>
#include <vector>

class TDataMine;
class TTheme;

// The data items of a theme: %Theme:Path% is the theme's folder, everything else comes from the
// data mine (without one, the rest stays as typed). The theme's texts come back every second,
// so each is prepared once (TPreparedText) and kept while it is in use.
class TThemeExpander final : public IDataExpander {
public:
    TThemeExpander(const TTheme& theme, const TDataMine* dataMine)
        : theme_(theme), dataMine_(dataMine) {}
    QString Expand(const QString& text) const override;
    double ExpandNumber(const QString& text) const override;

private:
    bool Lookup(const TDataItem* item, QStringView source, QString& value) const;
    TPreparedText& Prepared(const QString& text) const;
    // The number a data item's value reads as, once per step of the data mine.
    double ItemNumber(const TDataItem* item, const QString& value) const;

    const TTheme& theme_;
    const TDataMine* dataMine_;
    TDataItemLookup lookup_ = [this](const TDataItem* item, QStringView source, QString& value) {
        return Lookup(item, source, value);
    };
    mutable QHash<QString, TPreparedText> prepared_;
    struct TNumber {
        quint64 step = 0;
        double value = 0;
    };
    mutable std::vector<TNumber> numbers_; // by position in the catalogue
};

// The number a text reads as, as TextToNumber gives it; plain decimals ("1234.56") are read
// without going through the locale when the locale would read them the same way.
double DecimalTextToNumber(const QString& text);
