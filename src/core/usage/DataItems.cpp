/*
 * Holds the catalogue of data items that a theme text can name between "%" signs, and expands such
 * texts by asking a lookup callback for each item's value. FindDataItem maps a name in any letter
 * case to its catalogue entry. It uses a sorted upper-case ASCII table and falls back to a hash
 * keyed by Qt's full upper-casing for other text. ExpandInto walks the text once, copying literal
 * runs and either replacing or keeping each "%name" piece, and can record that walk as parts.
 * TPreparedText replays the recorded parts on later expansions and walks the text again only when
 * an item's outcome changes, so both paths give the same string.
 */
#include "usage/DataItems.h"

#include <QHash>
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {
// Binary units: a Scale of kKB divides bytes into kibibytes, and each following unit is 1024 times
// the previous.
constexpr double kKB = 1024.0;
constexpr double kMB = kKB * 1024.0;
constexpr double kGB = kMB * 1024.0;
constexpr double kTB = kGB * 1024.0;
// 8 / 1048576 to nine significant digits: bytes per second to megabits per second.
constexpr double kMbit = 0.00000762939453;
// Bit rates multiply instead of divide: 1000 bytes per second times 8/1024 gives 7.8125 kilobits
// per second.
constexpr double kKbit = kMbit * 1024.0;

using S = TDataItemSource;
// Direction values as TDataItem::Direction reads them: 0 received, 1 sent, 2 both.
constexpr int In = 0;
constexpr int Out = 1;
constexpr int Both = 2;

// Palette group names. The order of the catalogue below, not these names, sets the palette's
// display order.
constexpr const char* kAdapterData = "Adapter Data";
constexpr const char* kDaily = "Daily Data";
constexpr const char* kTimes = "Dates & Times";
constexpr const char* kHourly = "Hourly Data";
constexpr const char* kMisc = "Misc Data";
constexpr const char* kMonthly = "Monthly Data";
constexpr const char* kQuota = "Quota Data";
constexpr const char* kWeekly = "Weekly Data";
constexpr const char* kYearly = "Yearly Data";

// Periods of the archive items.
constexpr int kHour = 0;
// The values of TDataItem::Period for archive items; quota items store a TQuotaFigure there
// instead.
constexpr int kToday = 1;
constexpr int kWeek = 2;
constexpr int kMonth = 3;
constexpr int kYear = 4;

// Entries are handed out by address, and a caller may index a per-item cache by an entry's
// position in this array. The quota entries with Scale 1.0 give plain bytes, or the percentage and
// day count unscaled.
const TDataItem kCatalogue[] = {
    {"%Adapter:KBInPerSec%", kAdapterData, nullptr, S::Rate, In, kKB},
    {"%Adapter:KbitInPerSec%", kAdapterData, nullptr, S::RateBits, In, kKbit},
    {"%Adapter:KbitOutPerSec%", kAdapterData, nullptr, S::RateBits, Out, kKbit},
    {"%Adapter:KBOutPerSec%", kAdapterData, nullptr, S::Rate, Out, kKB},
    {"%Adapter:MBInPerSec%", kAdapterData, nullptr, S::Rate, In, kMB},
    {"%Adapter:MbitInPerSec%", kAdapterData, nullptr, S::RateBits, In, kMbit},
    {"%Adapter:MbitOutPerSec%", kAdapterData, nullptr, S::RateBits, Out, kMbit},
    {"%Adapter:MBOutPerSec%", kAdapterData, nullptr, S::Rate, Out, kMB},
    {"%Adapter:Name%", kAdapterData, "Misc", S::Name},
    {"%Adapter:Speed%", kAdapterData, "Misc", S::Speed},

    {"%Archive:GBBothToday%", kDaily, nullptr, S::Archive, Both, kGB, kToday},
    {"%Archive:GBInToday%", kDaily, nullptr, S::Archive, In, kGB, kToday},
    {"%Archive:GBOutToday%", kDaily, nullptr, S::Archive, Out, kGB, kToday},
    {"%Archive:MBBothToday%", kDaily, nullptr, S::Archive, Both, kMB, kToday},
    {"%Archive:MBInToday%", kDaily, nullptr, S::Archive, In, kMB, kToday},
    {"%Archive:MBOutToday%", kDaily, nullptr, S::Archive, Out, kMB, kToday},

    {"%Times:Date%", kTimes, nullptr, S::Date},
    {"%Times:Day%", kTimes, nullptr, S::Day},
    {"%Times:Time%", kTimes, nullptr, S::Time},

    {"%Archive:GBBothThisHour%", kHourly, nullptr, S::Archive, Both, kGB, kHour},
    {"%Archive:GBInThisHour%", kHourly, nullptr, S::Archive, In, kGB, kHour},
    {"%Archive:GBOutThisHour%", kHourly, nullptr, S::Archive, Out, kGB, kHour},
    {"%Archive:MBBothThisHour%", kHourly, nullptr, S::Archive, Both, kMB, kHour},
    {"%Archive:MBInThisHour%", kHourly, nullptr, S::Archive, In, kMB, kHour},
    {"%Archive:MBOutThisHour%", kHourly, nullptr, S::Archive, Out, kMB, kHour},

    {"%Adapter:GBBothSinceReboot%", kMisc, "Since Reboot", S::SinceReboot, Both, kGB},
    {"%Adapter:GBInSinceReboot%", kMisc, "Since Reboot", S::SinceReboot, In, kGB},
    {"%Adapter:GBOutSinceReboot%", kMisc, "Since Reboot", S::SinceReboot, Out, kGB},
    {"%Adapter:MBBothSinceReboot%", kMisc, "Since Reboot", S::SinceReboot, Both, kMB},
    {"%Adapter:MBInSinceReboot%", kMisc, "Since Reboot", S::SinceReboot, In, kMB},
    {"%Adapter:MBOutSinceReboot%", kMisc, "Since Reboot", S::SinceReboot, Out, kMB},
    {"%Adapter:TBBothSinceReboot%", kMisc, "Since Reboot", S::SinceReboot, Both, kTB},
    {"%Adapter:TBInSinceReboot%", kMisc, "Since Reboot", S::SinceReboot, In, kTB},
    {"%Adapter:TBOutSinceReboot%", kMisc, "Since Reboot", S::SinceReboot, Out, kTB},

    {"%Archive:GBBothThisMonth%", kMonthly, nullptr, S::Archive, Both, kGB, kMonth},
    {"%Archive:GBInThisMonth%", kMonthly, nullptr, S::Archive, In, kGB, kMonth},
    {"%Archive:GBOutThisMonth%", kMonthly, nullptr, S::Archive, Out, kGB, kMonth},
    {"%Archive:TBBothThisMonth%", kMonthly, nullptr, S::Archive, Both, kTB, kMonth},
    {"%Archive:TBInThisMonth%", kMonthly, nullptr, S::Archive, In, kTB, kMonth},
    {"%Archive:TBOutThisMonth%", kMonthly, nullptr, S::Archive, Out, kTB, kMonth},

    {"%Quota:BDayBudget%", kQuota, nullptr, S::Quota, Both, 1.0, QuotaDayBudget},
    {"%Quota:BLeft%", kQuota, nullptr, S::Quota, Both, 1.0, QuotaLeft},
    {"%Quota:BLimit%", kQuota, nullptr, S::Quota, Both, 1.0, QuotaLimit},
    {"%Quota:BProjected%", kQuota, nullptr, S::Quota, Both, 1.0, QuotaProjected},
    {"%Quota:BUsed%", kQuota, nullptr, S::Quota, Both, 1.0, QuotaUsed},
    {"%Quota:DaysLeft%", kQuota, nullptr, S::Quota, Both, 1.0, QuotaDaysLeft},
    {"%Quota:GBDayBudget%", kQuota, nullptr, S::Quota, Both, kGB, QuotaDayBudget},
    {"%Quota:GBLeft%", kQuota, nullptr, S::Quota, Both, kGB, QuotaLeft},
    {"%Quota:GBLimit%", kQuota, nullptr, S::Quota, Both, kGB, QuotaLimit},
    {"%Quota:GBProjected%", kQuota, nullptr, S::Quota, Both, kGB, QuotaProjected},
    {"%Quota:GBUsed%", kQuota, nullptr, S::Quota, Both, kGB, QuotaUsed},
    {"%Quota:KBDayBudget%", kQuota, nullptr, S::Quota, Both, kKB, QuotaDayBudget},
    {"%Quota:KBLeft%", kQuota, nullptr, S::Quota, Both, kKB, QuotaLeft},
    {"%Quota:KBLimit%", kQuota, nullptr, S::Quota, Both, kKB, QuotaLimit},
    {"%Quota:KBProjected%", kQuota, nullptr, S::Quota, Both, kKB, QuotaProjected},
    {"%Quota:KBUsed%", kQuota, nullptr, S::Quota, Both, kKB, QuotaUsed},
    {"%Quota:MBDayBudget%", kQuota, nullptr, S::Quota, Both, kMB, QuotaDayBudget},
    {"%Quota:MBLeft%", kQuota, nullptr, S::Quota, Both, kMB, QuotaLeft},
    {"%Quota:MBLimit%", kQuota, nullptr, S::Quota, Both, kMB, QuotaLimit},
    {"%Quota:MBProjected%", kQuota, nullptr, S::Quota, Both, kMB, QuotaProjected},
    {"%Quota:MBUsed%", kQuota, nullptr, S::Quota, Both, kMB, QuotaUsed},
    {"%Quota:Percent%", kQuota, nullptr, S::Quota, Both, 1.0, QuotaPercent},

    {"%Archive:GBBothThisWeek%", kWeekly, nullptr, S::Archive, Both, kGB, kWeek},
    {"%Archive:GBInThisWeek%", kWeekly, nullptr, S::Archive, In, kGB, kWeek},
    {"%Archive:GBOutThisWeek%", kWeekly, nullptr, S::Archive, Out, kGB, kWeek},
    {"%Archive:TBBothThisWeek%", kWeekly, nullptr, S::Archive, Both, kTB, kWeek},
    {"%Archive:TBInThisWeek%", kWeekly, nullptr, S::Archive, In, kTB, kWeek},
    {"%Archive:TBOutThisWeek%", kWeekly, nullptr, S::Archive, Out, kTB, kWeek},

    {"%Archive:GBBothThisYear%", kYearly, nullptr, S::Archive, Both, kGB, kYear},
    {"%Archive:GBInThisYear%", kYearly, nullptr, S::Archive, In, kGB, kYear},
    {"%Archive:GBOutThisYear%", kYearly, nullptr, S::Archive, Out, kGB, kYear},
    {"%Archive:TBBothThisYear%", kYearly, nullptr, S::Archive, Both, kTB, kYear},
    {"%Archive:TBInThisYear%", kYearly, nullptr, S::Archive, In, kTB, kYear},
    {"%Archive:TBOutThisYear%", kYearly, nullptr, S::Archive, Out, kTB, kYear},

    // Understood, but not offered by the palette.
    {"%App:Path%", nullptr, nullptr, S::AppPath},
    {"%Theme:Path%", nullptr, nullptr, S::ThemePath},
};

// A source is at most this many characters; a closing "%" further away is not looked for.
constexpr qsizetype kMaxSource = 255;

// "CATEGORY:ITEM" of a source, upper-cased as the expander compares names; a source without
// ":" is its own category and item.
QString Key(QStringView source) {
    // For example, "Adapter:Name" becomes "ADAPTER:NAME", and a source without a colon such as
    // "Misc" becomes "MISC:MISC".
    const qsizetype colon = source.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return source.toString().toUpper() + QLatin1Char(':') + source.toString().toUpper();
    return source.toString().toUpper();
}

// Built once on first use. Each catalogue text is stripped of its first and last character, the
// two "%" signs, before keying.
const QHash<QString, const TDataItem*>& Index() {
    static const QHash<QString, const TDataItem*> index = [] {
        QHash<QString, const TDataItem*> h;
        for (const TDataItem& item : kCatalogue) {
            const QString text = QString::fromLatin1(item.Text);
            // mid(1, size - 2) turns "%Times:Day%" into "Times:Day".
            h.insert(Key(QStringView(text).mid(1, text.size() - 2)), &item);
        }
        return h;
    }();
    return index;
}

// The same names as Index(), upper-case ASCII, for sources that are plain ASCII: they are
// looked up without building a string.
struct TAsciiIndex {
    // Sorted by byte comparison of the upper-cased names, so FindDataItem can binary-search with
    // std::lower_bound.
    std::vector<std::pair<std::string, const TDataItem*>> names; // sorted
    // Length of the longest catalogue name; an ASCII source longer than this cannot match.
    size_t longest = 0;
};

const TAsciiIndex& AsciiIndex() {
    static const TAsciiIndex index = [] {
        TAsciiIndex result;
        for (const TDataItem& item : kCatalogue) {
            const std::string_view text(item.Text);
            std::string name(text.substr(1, text.size() - 2));
            for (char& c : name)
                if (c >= 'a' && c <= 'z')
                    c = char(c - 'a' + 'A');
            result.longest = std::max(result.longest, name.size());
            result.names.emplace_back(std::move(name), &item);
        }
        // Sorting is needed for the lower_bound lookup in FindDataItem.
        std::sort(result.names.begin(), result.names.end());
        return result;
    }();
    return index;
}

// Appends the expansion of the text to `result`, recording in `parts` (when given) the
// way it went.
void ExpandInto(const QString& text, const TDataItemLookup& lookup, QString& result,
                std::vector<TPreparedText::TPart>* parts) {
    const QStringView all(text);
    const qsizetype n = all.size();
    qsizetype pos = 0;
    QString value;
    while (pos < n) {
        // Everything from pos up to the next "%" (or to the end, when there is none) is literal
        // text.
        const qsizetype open = all.indexOf(QLatin1Char('%'), pos);
        const qsizetype end = open < 0 ? n : open;
        if (end > pos) {
            result += all.mid(pos, end - pos);
            if (parts)
                parts->push_back({pos, end - pos, nullptr, TPreparedText::TPart::Literal});
        }
        if (open < 0)
            break;
        // Only the first 255 characters of a source count, so the search stops there.
        const qsizetype limit = std::min(n, open + 1 + kMaxSource);
        // Scans for the closing "%". When none is found before limit, the source runs to limit.
        qsizetype close = open + 1;
        while (close < limit && all[close] != QLatin1Char('%'))
            ++close;
        // Example: in "a%%b", the source between the two signs is empty, so both are skipped and
        // the result is "ab".
        const QStringView source = all.mid(open + 1, close - open - 1);
        if (source.isEmpty()) {
            // "%%", or a "%" ending the text: both disappear.
            pos = std::min(n, open + 2);
            continue;
        }
        value.clear();
        const TDataItem* item = FindDataItem(source);
        // item may be nullptr; the lookup still sees the source and decides.
        const bool known = lookup(item, source, value);
        // A value equal to its own name counts as kept. This is the same test that
        // TPreparedText::Expand replays.
        if (known && value != source) {
            result += value;
            pos = std::min(n, open + 1 + source.size() + 1);
            if (parts)
                parts->push_back({open + 1, source.size(), item, TPreparedText::TPart::Replaced});
        } else {
            // Unknown: the "%" stays and the name passes through as plain text.
            result += QLatin1Char('%');
            // Only the "%" is consumed, so the name is copied as literal on the next pass. Its
            // closing "%" can then open a new source: in "%Foo%bar%" with Foo unknown, "bar" is
            // looked up next.
            pos = open + 1;
            if (parts)
                parts->push_back({open + 1, source.size(), item, TPreparedText::TPart::Kept});
        }
    }
}
} // namespace

// The span covers the static array, so its pointers stay valid for the whole run.
std::span<const TDataItem> DataItemCatalogue() {
    return kCatalogue;
}

const TDataItem* FindDataItem(QStringView source) {
    const TAsciiIndex& index = AsciiIndex();
    // This check also keeps writes into name in bounds, since every catalogue name is far shorter
    // than 64 characters.
    if (size_t(source.size()) <= index.longest) {
        char name[64];
        bool ascii = true;
        for (qsizetype i = 0; i < source.size(); ++i) {
            const char16_t c = source[i].unicode();
            // A non-ASCII character leaves the fast path and reaches the Index() lookup below.
            if (c >= 0x80) {
                ascii = false;
                break;
            }
            // Upper-cases only ASCII letters, matching how AsciiIndex built its names.
            name[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c);
        }
        if (ascii) {
            const std::string_view wanted(name, size_t(source.size()));
            const auto it = std::lower_bound(
                index.names.begin(), index.names.end(), wanted,
                [](const auto& entry, std::string_view key) { return entry.first < key; });
            // lower_bound returns the first name not less than wanted, so an exact comparison is
            // still needed.
            return it != index.names.end() && it->first == wanted ? it->second : nullptr;
        }
    } else {
        // Only the all-ASCII case can be rejected here; other text may still shorten under full
        // upper-casing.
        bool ascii = true;
        for (const QChar c : source)
            ascii = ascii && c.unicode() < 0x80;
        // Upper-casing never shortens a text, so a longer one names nothing.
        if (ascii)
            return nullptr;
    }
    // Upper-casing beyond ASCII ("ſ" becomes "S") goes the long way.
    return Index().value(Key(source), nullptr);
}

QString ExpandDataItems(const QString& text, const TDataItemLookup& lookup) {
    QString result;
    // Reserves about the text's own length, as most values are of similar size.
    result.reserve(text.size());
    ExpandInto(text, lookup, result, nullptr);
    return result;
}

// Nothing is traced yet, so the first Expand walks the text and records its parts.
TPreparedText::TPreparedText(const QString& text) : text_(text) {}

QString TPreparedText::Expand(const TDataItemLookup& lookup) {
    // Replays the last walk. Literal parts are copied, and each item is looked up again and
    // checked against its recorded outcome.
    if (traced_) {
        QString result;
        result.reserve(text_.size() + 16);
        QString value;
        const QStringView all(text_);
        bool same = true;
        for (const TPart& part : parts_) {
            // For a Literal part this is the copied run; for an item, its name between the "%"
            // signs, which is what the lookup received the first time.
            const QStringView piece = all.mid(part.Start, part.Length);
            if (part.Kind == TPart::Literal) {
                result += piece;
                continue;
            }
            value.clear();
            const bool replaced = lookup(part.Item, piece, value) && value != piece;
            // A changed outcome moves where later sources start, because a kept item's name is
            // reread as text. The partial result is dropped and the text is walked again.
            if (replaced != (part.Kind == TPart::Replaced)) {
                same = false; // the text takes another way through now
                break;
            }
            if (replaced)
                result += value;
            else
                result += QLatin1Char('%');
        }
        if (same)
            return result;
    }
    // Cleared so that parts from the old walk do not mix with the new ones.
    parts_.clear();
    QString result;
    result.reserve(text_.size() + 16);
    ExpandInto(text_, lookup, result, &parts_);
    traced_ = true;
    return result;
}

const TDataItem* TPreparedText::SoleItem() const {
    // For example, "%Adapter:Name%" alone leaves one Replaced part, while "x%Adapter:Name%" also
    // has a Literal part and yields nullptr.
    if (!traced_ || parts_.size() != 1 || parts_.front().Kind != TPart::Replaced)
        return nullptr;
    return parts_.front().Item;
}

QStringView TPreparedText::SoleSource() const {
    if (!SoleItem())
        return {};
    // The part's Start and Length give the name without its "%" signs, as written in the text.
    return QStringView(text_).mid(parts_.front().Start, parts_.front().Length);
}
