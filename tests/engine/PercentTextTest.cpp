#include "Rf24gRun.h"

#include <QString>

#include <gtest/gtest.h>

TEST(Rf24gPercent, ShortestDecimalThatReadsBackInPlainNotation)
{
    struct Case
    {
        int count;
        int target;
        const char *text;
    };
    const Case cases[] = {
        {1000, 1000, "100"},
        {999, 1000, "99.9"},
        {5, 1000, "0.5"},
        {1, 3, "33.33333333333333"},
        {7, 100000, "0.006999999999999999"},
        {1234, 1000, "123.4"},
        {65535, 1, "6553500"},
        {0, 1000, "0"},
        // Only a hand-edited settings file holds a target of 0.
        {5, 0, "N/A"},
        {0, 0, "N/A"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Rf24gRun::percentText(c.count, c.target), QString::fromLatin1(c.text))
            << c.count << " of " << c.target;
    }
}
