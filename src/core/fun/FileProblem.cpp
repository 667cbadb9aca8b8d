/*
 * Joins the path, the line number when it is above zero and the translated reason with its detail
 * into one message.
 */
#include "fun/FileProblem.h"

#include "language/LanguageControl.h"
#include "language/view_str.h"

QString FileProblem::text(const LanguageControl &language) const
{
    QString where = path;
    if (line > 0) {
        where += QStringLiteral(", ") + language.getStr(view_str::FILE_LINE_STR).arg(line);
    }
    // A null key gives no reason text, so only the detail follows the colon.
    QString reason =
        reason_key != nullptr ? language.getStr(QString::fromLatin1(reason_key)) : QString();
    if (!detail.isEmpty()) {
        reason += QLatin1Char(' ') + detail;
    }
    return where + QStringLiteral(": ") + reason;
}
