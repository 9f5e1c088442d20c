/*
 * Converts between Qt dates and TDateTime day counts and formats them as local text.
 */
#include "seams/DateTime.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {
// Day 0 starts at midnight of this date, so 1 Jan 1900 encodes as 2 and noon that day as 2.5.
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

TDateTime EncodeDate(const QDate& date) {
    return static_cast<double>(kEpoch.daysTo(date));
}

TDateTime EncodeDateTime(const QDateTime& value) {
    const QTime t = value.time();
    return EncodeDate(value.date()) + t.msecsSinceStartOfDay() / kMsPerDay;
}

QDate DecodeDate(TDateTime value) {
    if (!std::isfinite(value))
        return {};
    // floor takes a negative fraction to the day before: -0.25 gives 29 Dec 1899.
    return kEpoch.addDays(static_cast<qint64>(std::floor(value)));
}

QDateTime DecodeDateTime(TDateTime value) {
    if (!std::isfinite(value))
        return {};
    const double day = std::floor(value);
    auto ms = static_cast<int>(std::llround((value - day) * kMsPerDay));
    // Rounding a value just below the next day can reach 86400000, which is no valid time; the
    // clamp keeps it at 23:59:59.999.
    ms = std::clamp(ms, 0, 86399999);
    return QDateTime(DecodeDate(value), QTime::fromMSecsSinceStartOfDay(ms));
}

QString DateTimeToStr(TDateTime value) {
    const QDateTime dt = DecodeDateTime(value);
    const QLocale locale = QLocale::system();
    QString text = locale.toString(dt.date(), QLocale::ShortFormat);
    if (dt.time().msecsSinceStartOfDay() != 0)
        text += QLatin1Char(' ') + LongTimeText(dt.time(), locale);
    return text;
}

// Quoted text is copied unchanged with its quotes, so a literal 't' inside quotes survives; only
// an unquoted run of 't' is dropped, with one blank before it.
QString LongTimeFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
            continue;
        }
        if (quoted || c != QLatin1Char('t')) {
            result += c;
            continue;
        }
        // A run of "t" names the zone: it goes with the blank before it.
        while (i + 1 < format.size() && format[i + 1] == QLatin1Char('t'))
            ++i;
        // Only one trailing blank is removed; the final trimmed() catches what remains at either
        // end.
        if (result.endsWith(QLatin1Char(' ')))
            result.chop(1);
    }
    return result.trimmed();
}

QString LongTimeText(const QTime& time, const QLocale& locale) {
    return locale.toString(time, LongTimeFormat(locale));
}
