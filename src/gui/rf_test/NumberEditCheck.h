#pragma once

#include "fun/FunBase.h"

#include <QString>

class QLineEdit;

// The checking of the panels' numeric line edits, run by their textChanged handlers. GUI
// thread only.
class NumberEditCheck final
{
public:
    NumberEditCheck() = delete;

    // getStrData of text. A text that fails loses its last character, whatever the cursor
    // position: the shorter text is put back into the edit with the handler still connected,
    // so the handler judges it in turn (and stores it if it passes) before this returns. The
    // caller acts only on an ok result; an empty text passes as 0, so callers that must not
    // store it look at text.isEmpty() themselves:
    //
    //   void Panel::countEditChanged(const QString &text)
    //   {
    //       const StrData data = NumberEditCheck::check(count_edit, text, 0, 65535, 5, false);
    //       if (data.ok && !text.isEmpty() && data.value != count) { count = data.value; ... }
    //   }
    static StrData check(QLineEdit *edit, const QString &text, int min, int max, int max_len,
                         bool hex_md);
};
