#include "seams/DateTime.h"

#include <gtest/gtest.h>
#include <limits>

// The long time format as a clock shows it: the time-zone name of Qt's long format is left out.
TEST(DateTime, TheLongTimeFormatNamesNoZone) {
    const struct {
        QLocale locale;
        const char* format;
        const char* onePm;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "h:mm:ss AP", "1:05:07 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "HH:mm:ss", "13:05:07"},
        {QLocale::c(), "HH:mm:ss", "13:05:07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LongTimeFormat(c.locale), QString::fromUtf8(c.format))
            << qPrintable(c.locale.name());
        EXPECT_EQ(LongTimeText(QTime(13, 5, 7), c.locale), QString::fromUtf8(c.onePm))
            << qPrintable(c.locale.name());
    }
    // A quoted "t" is text, not the zone.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    EXPECT_FALSE(LongTimeText(QTime(13, 5, 7), japanese).contains(QStringLiteral("UTC")));
}

TEST(DateTime, DaysSinceTheEpochRoundTrip) {
    EXPECT_EQ(EncodeDate(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(EncodeDate(QDate(2026, 12, 12)), 46368.0);
    const QDateTime noon(QDate(2026, 12, 12), QTime(12, 0));
    EXPECT_EQ(EncodeDateTime(noon), 46368.5);
    EXPECT_EQ(DecodeDateTime(46368.5), noon);
    EXPECT_FALSE(DecodeDate(std::numeric_limits<double>::quiet_NaN()).isValid());
}
