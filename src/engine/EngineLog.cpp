/*
 * Renders log spans and lines as text without colours, in the current language.
 */
#include "EngineLog.h"

#include "language/LanguageControl.h"

QString plainText(const LogSpan &span, const LanguageControl &language)
{
    // A span with a key puts the key's translated text before its own text.
    const QString prefix =
        span.text_key != nullptr ? language.getStr(QString::fromLatin1(span.text_key)) : QString();
    return prefix + span.text;
}

QString plainText(const LogLine &line, const LanguageControl &language)
{
    QString text;
    for (const LogSpan &span : line) {
        text += plainText(span, language);
    }
    return text;
}
