#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <span>
#include <vector>

// Where a data item's value comes from.
enum class TDataItemSource {
    AppPath,     // the data folder
    Date,        // today in the user's short date format
    Time,        // now in the user's long time format
    Day,         // the English name of today
    ThemePath,   // the folder of the loaded theme
    Name,        // the watched adapter's description
    Speed,       // its nominal speed in whole megabits per second
    Rate,        // averaged bytes per second divided by Scale
    RateBits,    // averaged bytes per second multiplied by Scale
    SinceReboot, // the interface's own counters divided by Scale
    Archive,     // a period total of the watched adapter's log divided by Scale
    Quota,       // a figure of the watched adapter's data cap (Period holds a TQuotaFigure)
};

// The figures of a data cap that data items show.
enum TQuotaFigure {
    QuotaLimit,     // bytes divided by Scale
    QuotaUsed,      // this usage month, divided by Scale
    QuotaLeft,      // divided by Scale
    QuotaProjected, // at the month's end at the rate so far, divided by Scale
    QuotaDayBudget, // what is left per day left, divided by Scale
    QuotaPercent,   // used of the limit
    QuotaDaysLeft,  // days left in the usage month, today included
};

// One data item: the text a theme writes (the palette offers it so), what it yields, and where
// the palette of the element editor shows it.
struct TDataItem {
    const char* Text;     // "%Category:Item%", as the palette inserts it
    const char* Group;    // palette group, nullptr for items the palette does not offer
    const char* SubGroup; // palette sub-group within the group, or nullptr
    TDataItemSource Source;
    int Direction = 0;  // 0 received, 1 sent, 2 both
    double Scale = 1.0; // divisor, or multiplier for bit rates
    int Period = 0; // archive items: 0 this hour, 1 today, 2 week, 3 month, 4 year; quota: figure
};

// Every data item the expander understands, in the palette's display order; the items the
// palette does not offer come last.
std::span<const TDataItem> DataItemCatalogue();

// The item named by the text between two "%" ("Adapter:KBInPerSec", any letter case), or
// nullptr. The category is the text before the first ":", the item the rest.
const TDataItem* FindDataItem(QStringView source);

// Gives the value of one data item. `item` is the catalogue entry or nullptr for a name the
// catalogue does not hold; `source` is the text between the two "%". Returns false when the
// item is unknown, so it stays in the text as typed.
using TDataItemLookup =
    std::function<bool(const TDataItem* item, QStringView source, QString& value)>;

// Replaces every data item of the text by its value. An unknown item keeps its "%" and its name;
// a source runs to the next "%" (at most 255 characters of it count) or to the end of the text,
// so "%%" disappears and a "%" ending the text is dropped.
QString ExpandDataItems(const QString& text, const TDataItemLookup& lookup);

// A text that is expanded again and again (a theme's texts, once a second). It remembers the
// way its last expansion took through the text, fixed pieces and data items, and the next
// expansion only evaluates the items and joins the pieces. The way depends on the values (an
// unknown item, or one whose value equals its name, keeps its "%" and lets the name be read as
// text), so each item's outcome is checked against the remembered one, and the text is walked
// anew when one differs: the result is always that of ExpandDataItems.
class TPreparedText {
public:
    struct TPart {
        enum TKind { Literal, Replaced, Kept };
        qsizetype Start = 0; // in the text; for an item, its name between the "%" signs
        qsizetype Length = 0;
        const TDataItem* Item = nullptr;
        TKind Kind = Literal;
    };

    TPreparedText() = default;
    explicit TPreparedText(const QString& text);

    const QString& Text() const { return text_; }
    QString Expand(const TDataItemLookup& lookup);
    // The item when the last expansion was nothing but one replaced data item, else nullptr;
    // its name as written in the text.
    const TDataItem* SoleItem() const;
    QStringView SoleSource() const;
    const std::vector<TPart>& Parts() const { return parts_; }

private:
    QString text_;
    std::vector<TPart> parts_;
    bool traced_ = false;
};
