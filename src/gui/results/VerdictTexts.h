#pragma once

#include "Verdict.h"

#include <QColor>
#include <QString>

// How verdicts read and look on screen, in the current language.
class VerdictTexts
{
public:
    // "PASS", "FAIL", "NO LIMITS".
    static QString kindText(Verdict::Kind kind);
    // The name of the limit a failed verdict names (its limits-dialog label), or the
    // incomplete-run text.
    static QString limitText(const QString &limit_key);
    // Green pass, red fail, grey no limits (the project's success and failure colours).
    static QColor color(Verdict::Kind kind);
};
