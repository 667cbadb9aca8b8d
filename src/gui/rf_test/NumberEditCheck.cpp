/*
 * Checks a numeric line edit's text with getStrData and, when it fails, puts the text back without
 * its last character.
 */
#include "rf_test/NumberEditCheck.h"

#include <QLineEdit>

StrData NumberEditCheck::check(QLineEdit *edit, const QString &text, int min, int max, int max_len,
                               bool hex_md)
{
    const StrData data = FunBase::getStrData(text, min, max, max_len, hex_md);
    if (!data.ok) {
        edit->setText(text.left(text.size() - 1));
    }
    return data;
}
