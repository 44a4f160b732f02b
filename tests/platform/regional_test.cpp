#include "platform/qt/Regional.h"

#include <QLocale>

#include <gtest/gtest.h>

using vb::RegionalFormat;

namespace {

void ExpectSameFormats(const RegionalFormat& actual, const RegionalFormat& expected)
{
    EXPECT_EQ(actual.dayNames, expected.dayNames);
    EXPECT_EQ(actual.abbrDayNames, expected.abbrDayNames);
    EXPECT_EQ(actual.monthNames, expected.monthNames);
    EXPECT_EQ(actual.abbrMonthNames, expected.abbrMonthNames);
    EXPECT_EQ(actual.shortDatePattern, expected.shortDatePattern);
    EXPECT_EQ(actual.longDatePattern, expected.longDatePattern);
    EXPECT_EQ(actual.longTimePattern, expected.longTimePattern);
    EXPECT_EQ(actual.shortTimePattern, expected.shortTimePattern);
    EXPECT_EQ(actual.amDesignator, expected.amDesignator);
    EXPECT_EQ(actual.pmDesignator, expected.pmDesignator);
    EXPECT_EQ(actual.dateSeparator, expected.dateSeparator);
    EXPECT_EQ(actual.timeSeparator, expected.timeSeparator);
    EXPECT_EQ(actual.firstDayOfWeek, expected.firstDayOfWeek);
}

const vb::OleDate kMonday = vb::DateSerial(2021, 2, 1) + vb::TimeSerial(13, 5, 9);

} // namespace

// Qt's en_US and de_DE data carry two-digit years in the short date and a
// time zone in the long time; the built-in formats are what the program
// must make of them.
TEST(RegionalFormatFrom, UnitedStatesMatchesTheBuiltInEnglish)
{
    ExpectSameFormats(platform::RegionalFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates)),
                      RegionalFormat::English());
}

TEST(RegionalFormatFrom, GermanyMatchesTheBuiltInGerman)
{
    ExpectSameFormats(platform::RegionalFormatFrom(QLocale(QLocale::German, QLocale::Germany)),
                      RegionalFormat::German());
}

TEST(RegionalFormatFrom, OtherLocalesGiveUsablePatterns)
{
    struct Case {
        const char* locale;
        const char* shortDate;
        const char* longTime;
    };
    // Each of these has a time-zone field in Qt's long time format, in
    // front, behind, or in brackets.
    const Case cases[] = {
        {"en_GB", "01/02/2021", "13:05:09"},
        {"fi_FI", "1.2.2021", "13.05.09"},
        {"sv_SE", "2021-02-01", "13:05:09"},
        {"es_ES", "1/2/2021", "13:05:09"},
        {"zh_CN", "2021/2/1", "13:05:09"},
        {"en_AU", "1/2/2021", "1:05:09 pm"},
    };
    for (const Case& c : cases) {
        const RegionalFormat region = platform::RegionalFormatFrom(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(vb::FormatDate(kMonday, "Short Date", region), c.shortDate) << c.locale;
        EXPECT_EQ(vb::FormatDate(kMonday, "Long Time", region), c.longTime) << c.locale;
        EXPECT_EQ(region.longTimePattern.find('t'), std::string::npos) << c.locale;
    }
}

TEST(RegionalFormatFrom, LiteralTextStaysLiteral)
{
    // "dddd, d 'de' MMMM 'de' yyyy": the quoted words hold Basic letters.
    const RegionalFormat spanish = platform::RegionalFormatFrom(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(vb::FormatDate(kMonday, "Long Date", spanish), "lunes, 1 de febrero de 2021");
    EXPECT_EQ(spanish.firstDayOfWeek, vb::vbMonday);
    const RegionalFormat finnish = platform::RegionalFormatFrom(QLocale(QLocale::Finnish, QLocale::Finland));
    EXPECT_EQ(finnish.timeSeparator, ".");
    EXPECT_EQ(finnish.amDesignator, ""); // a 24-hour clock has no AM/PM text
    EXPECT_EQ(vb::FormatDate(kMonday, "hh:nn", finnish), "13.05");
}
