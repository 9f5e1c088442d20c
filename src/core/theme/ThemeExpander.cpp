#include "theme/ThemeExpander.h"

#include "config/Toolbox.h"
#include "theme/Theme.h"
#include "usage/DataMine.h"

QString TThemeExpander::Expand(const QString& text) const {
    if (!text.contains(QLatin1Char('%')))
        return text;
    return ExpandDataItems(text, [this](const TDataItem* item, QStringView source, QString& value) {
        if (item && item->Source == TDataItemSource::ThemePath) {
            value = ShortText(theme_.ThemeFolder());
            return true;
        }
        return dataMine_ && dataMine_->Lookup(item, source, value);
    });
}
