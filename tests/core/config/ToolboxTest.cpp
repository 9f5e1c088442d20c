/*
 * Table tests for three text helpers: GetToken field splitting, ShortText truncation and
 * OrdinalSuffix for English ordinals.
 */
#include "config/Toolbox.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// GetToken returns field n, counted from 1, between delimiters, or with last set that field and
// everything after it. A text without the delimiter comes back whole, an n past the end gives the
// final field, and a delimiter of several characters splits as a unit.
TEST(GetToken, SplitsAtTheDelimiter) {
    struct Case {
        const char* text;
        const char* delimiter;
        int n;
        bool last;
        const char* expected;
    } const cases[] = {
        {"x|y|z", "|", 2, false, "y"},
        {"x|y|z", "|", 2, true, "y|z"},
        {"xyz", "|", 2, false, "xyz"}, // not found: nothing dropped, nothing cut
        {"x|y|z", "|", 1, false, "x"},
        {"x|y|z", "|", 3, false, "z"},
        {"x|y|z", "|", 5, false, "z"}, // more fields asked than there are
        {"%Adapter:Name%", ":", 2, false, "Name%"},
        {"Eth0@00-11", "@", 2, false, "00-11"},
        {"a::b::c", "::", 2, true, "b::c"},
        {"", "|", 2, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetToken(QString::fromUtf8(c.text), QString::fromUtf8(c.delimiter), c.n, c.last),
                  QString::fromUtf8(c.expected))
            << c.text << " n=" << c.n << " last=" << c.last;
}

TEST(ShortText, KeepsTheFirst255Characters) {
    // A 300-character text is cut to its first 255; a shorter one is returned unchanged.
    EXPECT_EQ(ShortText(QString(300, QLatin1Char('a'))).size(), 255);
    EXPECT_EQ(ShortText(QStringLiteral("abc")), QStringLiteral("abc"));
}

// Numbers ending in 11 to 13 take th, the rest follow their last digit; negatives follow their
// absolute value, so -1 is st and -12 is th, and 0 is th.
TEST(OrdinalSuffix, TeensTakeThAndTheRestFollowTheLastDigit) {
    const struct {
        int number;
        const char* suffix;
    } cases[] = {
        {1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {9, "th"},   {10, "th"}, {11, "th"},
        {12, "th"}, {13, "th"}, {20, "th"}, {21, "st"}, {22, "nd"},  {23, "rd"}, {24, "th"},
        {30, "th"}, {31, "st"}, {0, "th"},  {-1, "st"}, {-12, "th"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrdinalSuffix(c.number), QString::fromLatin1(c.suffix)) << c.number;
}
