#include "Platform.h"

namespace platform {

QString windowsQuoteArgument(const QString &argument)
{
    const bool plain =
        !argument.isEmpty() && !argument.contains(QLatin1Char(' ')) &&
        !argument.contains(QLatin1Char('\t')) && !argument.contains(QLatin1Char('\n')) &&
        !argument.contains(QLatin1Char('\v')) && !argument.contains(QLatin1Char('"'));
    if (plain) {
        return argument;
    }
    // Backslashes are literal unless they precede a quote: a run of n of them
    // before a quote (or before the closing quote) must be doubled.
    QString quoted(QLatin1Char('"'));
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        } else {
            quoted += QString(backslashes, QLatin1Char('\\'));
        }
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(backslashes * 2, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}

QString windowsCommandLine(const QString &program, const QStringList &arguments)
{
    // The program name is read up to the next quote with no escapes, and a
    // Windows file name cannot hold a quote, so quoting it whole is enough.
    QString line = program;
    if (program.isEmpty() || program.contains(QLatin1Char(' ')) ||
        program.contains(QLatin1Char('\t'))) {
        line = QLatin1Char('"') + program + QLatin1Char('"');
    }
    for (const QString &argument : arguments) {
        line += QLatin1Char(' ') + windowsQuoteArgument(argument);
    }
    return line;
}

} // namespace platform
