#include "usage/DataItems.h"

#include <QHash>
#include <algorithm>
#include <iterator>

namespace {
constexpr double kKB = 1024.0;
constexpr double kMB = kKB * 1024.0;
constexpr double kGB = kMB * 1024.0;
constexpr double kTB = kGB * 1024.0;
// 8 / 1048576 to nine significant digits: bytes per second to megabits per second.
constexpr double kMbit = 0.00000762939453;
constexpr double kKbit = kMbit * 1024.0;

using S = TDataItemSource;
constexpr int In = 0;
constexpr int Out = 1;
constexpr int Both = 2;

constexpr const char* kAdapterData = "Adapter Data";
constexpr const char* kDaily = "Daily Data";
constexpr const char* kTimes = "Dates & Times";
constexpr const char* kHourly = "Hourly Data";
constexpr const char* kMisc = "Misc Data";
constexpr const char* kMonthly = "Monthly Data";
constexpr const char* kWeekly = "Weekly Data";
constexpr const char* kYearly = "Yearly Data";

// Periods of the archive items.
constexpr int kHour = 0;
constexpr int kToday = 1;
constexpr int kWeek = 2;
constexpr int kMonth = 3;
constexpr int kYear = 4;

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

constexpr qsizetype kMaxSource = 255;

// "CATEGORY:ITEM" of a source, upper-cased as the expander compares names; a source without
// ":" is its own category and item.
QString Key(QStringView source) {
    const qsizetype colon = source.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return source.toString().toUpper() + QLatin1Char(':') + source.toString().toUpper();
    return source.toString().toUpper();
}

const QHash<QString, const TDataItem*>& Index() {
    static const QHash<QString, const TDataItem*> index = [] {
        QHash<QString, const TDataItem*> h;
        for (const TDataItem& item : kCatalogue) {
            const QString text = QString::fromLatin1(item.Text);
            h.insert(Key(QStringView(text).mid(1, text.size() - 2)), &item);
        }
        return h;
    }();
    return index;
}
} // namespace

std::span<const TDataItem> DataItemCatalogue() {
    return kCatalogue;
}

const TDataItem* FindDataItem(QStringView source) {
    return Index().value(Key(source), nullptr);
}

QString ExpandDataItems(const QString& text, const TDataItemLookup& lookup) {
    QString result;
    result.reserve(text.size());
    const QStringView all(text);
    const qsizetype n = all.size();
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype open = all.indexOf(QLatin1Char('%'), pos);
        if (open < 0) {
            result += all.mid(pos);
            break;
        }
        result += all.mid(pos, open - pos);
        // Only the first 255 characters of a source count, so the search stops there.
        const qsizetype limit = std::min(n, open + 1 + kMaxSource);
        qsizetype close = open + 1;
        while (close < limit && all[close] != QLatin1Char('%'))
            ++close;
        const QStringView source = all.mid(open + 1, close - open - 1);
        QString value;
        const bool known = !source.isEmpty() && lookup(FindDataItem(source), source, value);
        if (source.isEmpty() || (known && value != source)) {
            result += value;
            pos = std::min(n, open + 1 + source.size() + 1);
        } else {
            // Unknown: the "%" stays and the name passes through as plain text.
            result += QLatin1Char('%');
            pos = open + 1;
        }
    }
    return result;
}
