#include "theme/ThemeExpander.h"

#include "config/Toolbox.h"
#include "theme/Theme.h"
#include "usage/DataMine.h"

#include <QLocale>

namespace {
// Texts of a theme in use at once; more than this (a theme being edited, texts typed one
// letter after another) empties the store and it fills again.
constexpr qsizetype kMaxPrepared = 256;

// Whether the system's number format reads a plain ASCII decimal with a full stop as the C
// format does. Taken once: the format is the one the program started with.
bool SystemReadsPlainDecimals() {
    static const bool plain = [] {
        const QLocale system = QLocale::system();
        return system.decimalPoint() == QLatin1String(".") &&
               system.groupSeparator() != QLatin1String(".") &&
               system.zeroDigit() == QLatin1String("0") &&
               system.negativeSign() == QLatin1String("-");
    }();
    return plain;
}
} // namespace

double DecimalTextToNumber(const QString& text) {
    // Digits, an optional full stop and more digits: the value is the integer of all digits
    // divided by a power of ten. With at most 15 digits both are exact doubles, and the
    // quotient, correctly rounded, is the double nearest the decimal, which is what reading
    // the text gives.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const qsizetype n = text.size();
    if (n == 0 || n > 16 || !SystemReadsPlainDecimals())
        return TextToNumber(text);
    qint64 digits = 0;
    int count = 0;
    int decimals = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + (c - '0');
            ++count;
            if (decimals >= 0)
                ++decimals;
        } else if (c == '.' && decimals < 0 && count > 0) {
            decimals = 0;
        } else {
            return TextToNumber(text);
        }
    }
    if (count == 0 || count > 15 || decimals == 0)
        return TextToNumber(text);
    return double(digits) / kPowers[decimals < 0 ? 0 : decimals];
}

bool TThemeExpander::Lookup(const TDataItem* item, QStringView source, QString& value) const {
    if (item && item->Source == TDataItemSource::ThemePath) {
        value = ShortText(theme_.ThemeFolder());
        return true;
    }
    return dataMine_ && dataMine_->Lookup(item, source, value);
}

TPreparedText& TThemeExpander::Prepared(const QString& text) const {
    auto it = prepared_.find(text);
    if (it == prepared_.end()) {
        if (prepared_.size() >= kMaxPrepared)
            prepared_.clear();
        it = prepared_.insert(text, TPreparedText(text));
    }
    return *it;
}

QString TThemeExpander::Expand(const QString& text) const {
    if (!text.contains(QLatin1Char('%')))
        return text;
    return Prepared(text).Expand(lookup_);
}

double TThemeExpander::ItemNumber(const TDataItem* item, const QString& value) const {
    const quint64 step = dataMine_ ? dataMine_->Step() : 0;
    const auto catalogue = DataItemCatalogue();
    const auto index = size_t(item - catalogue.data());
    if (step == 0 || index >= catalogue.size())
        return DecimalTextToNumber(value);
    if (numbers_.size() != catalogue.size())
        numbers_.resize(catalogue.size());
    TNumber& number = numbers_[index];
    if (number.step != step) {
        number.value = DecimalTextToNumber(value);
        number.step = step;
    }
    return number.value;
}

double TThemeExpander::ExpandNumber(const QString& text) const {
    if (!text.contains(QLatin1Char('%')))
        return DecimalTextToNumber(text);
    TPreparedText& prepared = Prepared(text);
    const QString expanded = prepared.Expand(lookup_);
    // A text that is one data item reads as that item's number: the same for every graph
    // and bar that shows it in this step.
    if (const TDataItem* item = prepared.SoleItem())
        return ItemNumber(item, expanded);
    return DecimalTextToNumber(expanded);
}
