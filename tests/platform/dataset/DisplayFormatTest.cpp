/*
 * Tests the display formatter's German-style output, with a comma for decimals and dots for
 * thousands, along with date and time patterns and typed values passed to formatValue.
 */
#include "platform/dataset/DisplayFormat.h"
#include "platform/firebird/Decimal.h"

#include <QDateTime>

#include <gtest/gtest.h>

TEST(DisplayFormat, GermanNumbersByTable)
{
    struct Case { double v; const char* fmt; const char* want; };
    // The rows cover trailing '#' digits being dropped, a rounding carry (999.999 becomes 1000,00)
    // and a small negative that rounds to zero and loses its sign.
    const Case cases[] = {
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {0.5, "#,##0.00", "0,50"},
        {-1234.5, "#,##0.00", "-1.234,50"},
        {12.3456, "#,##0.00#", "12,346"},
        {12.3, "#,##0.00#", "12,30"},
        {3.0, "0.0#", "3,0"},
        {3.25, "0.0#", "3,25"},
        {1500.0, "#,##0.##", "1.500"},
        {7.6, "0", "8"},
        {999.999, "##0.00", "1000,00"},
        {-0.001, "#,##0.00", "0,00"},
        {0.25, "#0.0#", "0,25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::formatNumber(c.v, c.fmt).toStdString(), c.want) << c.v << " " << c.fmt;
}

TEST(DisplayFormat, DatesAndValues)
{
    const QDateTime dt(QDate(2026, 3, 7), QTime(9, 5, 2));
    EXPECT_EQ(kv::formatDateTime(dt, "dd.mm.yyyy").toStdString(), "07.03.2026");
    EXPECT_EQ(kv::formatDateTime(dt, "dd mm yyyy").toStdString(), "07 03 2026");
    EXPECT_EQ(kv::formatDateTime(dt, "hh:nn").toStdString(), "09:05");
    // After "hh", "mm" is expected as minutes, while after "dd" it is the month.
    EXPECT_EQ(kv::formatDateTime(dt, "dd.mm.yy hh:mm:ss").toStdString(), "07.03.26 09:05:02");
    // Decimal{123456, 2} is expected to render as 1234.56.
    EXPECT_EQ(kv::formatValue(QVariant::fromValue(kv::fb::Decimal{123456, 2}), "#,##0.00").toStdString(), "1.234,56");
    EXPECT_EQ(kv::formatValue(QVariant::fromValue(kv::fb::Decimal{-5, 1}), "").toStdString(), "-0,5");
    // A null QVariant is expected to give an empty string.
    EXPECT_EQ(kv::formatValue(QVariant(), "#,##0.00").toStdString(), "");
    EXPECT_EQ(kv::formatValue(QDate(2026, 12, 1), "").toStdString(), "01.12.2026");
}
