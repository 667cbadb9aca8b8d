#pragma once

#include <QString>
#include <QStringList>

// Chinese in the forms' font. Every form uses "Times New Roman"; on Linux fontconfig gives it
// a metric twin without Chinese glyphs, and Qt's own fallback for the missing glyphs may take
// any face that has them, a Japanese style of a CJK font included. When the form's font has
// no Chinese, a family that has it is put first among its substitutes, so every Chinese text
// is drawn with it. When the form's font has Chinese, nothing is done beyond that one check.
// After the application object exists, before the first window.
class FontFallback
{
public:
    FontFallback() = delete;

    static constexpr const char *FORM_FAMILY = "Times New Roman";

    // applyTo(FORM_FAMILY), except on Windows, which links a Chinese face to it itself.
    static void applyToFormFont();
    // Makes sure family draws Chinese; returns the family that draws it: family itself, the
    // substitute chosen, or "" when no installed font has Chinese.
    static QString applyTo(const QString &family);
    // The installed family to draw Chinese with: the first of preferredFamilies() that is
    // installed, else any family with Simplified Chinese; "" when there is none.
    static QString chineseFamily();
    // Simplified Chinese faces first, serif before sans (the forms' font is a serif).
    static QStringList preferredFamilies();
};
