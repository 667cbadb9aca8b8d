#include "res/FontFallback.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// The families Qt draws text in font with, run by run.
QStringList drawingFamilies(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        // Qt keeps a substitute's name as it stores it: in lower case.
        families << run.rawFont().familyName().toLower();
    }
    return families;
}

// The forms' font has no Chinese: Chinese texts in it are drawn with the chosen Chinese face,
// Latin texts keep the form's own face.
TEST(FontFallback, ChineseInTheFormsFontIsDrawnWithAChineseFace)
{
    const QString chinese = FontFallback::chineseFamily();
    if (chinese.isEmpty()) {
        GTEST_SKIP() << "no font with Chinese is installed (scripts/setup.sh installs one)";
    }
    const QString family = QString::fromLatin1(FontFallback::FORM_FAMILY);
    const QStringList latin = drawingFamilies(QFont(family), QStringLiteral("Open Device"));
    ASSERT_EQ(latin.size(), 1);
    EXPECT_EQ(FontFallback::applyTo(family), chinese);
    EXPECT_EQ(drawingFamilies(QFont(family), QStringLiteral("打开设备")),
              QStringList{chinese.toLower()});
    EXPECT_EQ(drawingFamilies(QFont(family), QStringLiteral("Open Device")), latin);
    // A second start-up step changes nothing.
    const QStringList substitutes = QFont::substitutes(family);
    FontFallback::applyTo(family);
    EXPECT_EQ(QFont::substitutes(family), substitutes);
}

// A family that draws Chinese itself gets no substitute.
TEST(FontFallback, AFontWithChineseIsLeftAlone)
{
    const QString chinese = FontFallback::chineseFamily();
    if (chinese.isEmpty()) {
        GTEST_SKIP() << "no font with Chinese is installed (scripts/setup.sh installs one)";
    }
    EXPECT_EQ(FontFallback::applyTo(chinese).toLower(), chinese.toLower());
    EXPECT_TRUE(QFont::substitutes(chinese).isEmpty());
}

} // namespace
