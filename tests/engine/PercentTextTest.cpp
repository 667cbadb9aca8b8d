#include "Rf24gRun.h"

#include <QString>

#include <gtest/gtest.h>

TEST(Rf24gPercent, RoundedToAThousandthOfAPercentInPlainNotation)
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
        {1, 3, "33.333"},
        {2, 3, "66.667"},
        {7, 100000, "0.007"},
        // Binary remainders of count / target x 100 do not show.
        {1009, 1000, "100.9"},
        {2010, 1000, "201"},
        {1, 100000, "0.001"},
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
