/*
 * Builds the status line in the language's words: the connection state, the queued count, and the
 * last error only when one is set.
 */
#include "LineDbStatus.h"

#include "language/LanguageControl.h"
#include "language/view_str.h"

QString LineDbStatus::text(const LanguageControl &language) const
{
    QString out = language.getStr(view_str::LINE_DB_STR) + QStringLiteral(": ") +
                  language.getStr(connected ? view_str::LINE_DB_CONNECTED_STR
                                            : view_str::LINE_DB_NOT_CONNECTED_STR) +
                  QStringLiteral(", ") + language.getStr(view_str::LINE_DB_QUEUED_STR).arg(queued);
    // An empty error leaves out the whole last-error part.
    if (!error.isEmpty()) {
        out += QStringLiteral(", ") + language.getStr(view_str::LINE_DB_LAST_ERROR_STR) +
               QStringLiteral(" ") + error;
    }
    return out;
}
