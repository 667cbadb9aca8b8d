/*
 * Checks platform::windowsCommandLine, which joins a program path and its arguments into one
 * Windows command line, in two ways. The first test compares the output with exact expected
 * strings. The second passes awkward arguments through windowsCommandLine and then through a local
 * parser that splits a line the way the Microsoft C runtime does, and requires the same list back.
 * If either quoting rule changes, the other must change to match.
 */
#include "Platform.h"

#include <gtest/gtest.h>

namespace {

// Splits a command line the way the Microsoft C runtime builds argv for the
// arguments after the program name.
QStringList parseArguments(const QString &line)
{
    QStringList arguments;
    int i = 0;
    const int n = line.size();
    // Each pass of the outer loop skips spaces and tabs, then reads one argument up to the next
    // unquoted space or tab. Trailing blanks end the loop without adding an argument.
    while (i < n) {
        while (i < n && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t'))) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        QString argument;
        bool quoted = false;
        while (i < n) {
            const QChar c = line.at(i);
            if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
                break;
            }
            // A run of backslashes is special only when a double quote follows it. 2n backslashes
            // give n backslashes and leave the quote to toggle quoting; 2n+1 give n backslashes
            // plus a literal quote. For example, three backslashes and a quote become one
            // backslash and a quote character.
            if (c == QLatin1Char('\\')) {
                int backslashes = 0;
                while (i < n && line.at(i) == QLatin1Char('\\')) {
                    ++backslashes;
                    ++i;
                }
                if (i < n && line.at(i) == QLatin1Char('"')) {
                    argument += QString(backslashes / 2, QLatin1Char('\\'));
                    if (backslashes % 2 == 1) {
                        argument += QLatin1Char('"');
                        ++i;
                    }
                } else {
                    // When no quote follows, the run is copied as is, so a leading \\server keeps
                    // both backslashes.
                    argument += QString(backslashes, QLatin1Char('\\'));
                }
                // In the even case i still points at the quote, so the next pass hands it to the
                // quote branch below.
                continue;
            }
            if (c == QLatin1Char('"')) {
                // A quote that is not escaped only switches quoting and is never copied, which is
                // how a bare "" gives an empty argument.
                quoted = !quoted;
                ++i;
                continue;
            }
            argument += c;
            ++i;
        }
        // The argument is added even when empty, because a quoted empty pair can reach this point.
        arguments << argument;
    }
    return arguments;
}

TEST(WindowsCommandLine, QuotesOnlyWhereNeeded)
{
    // line is the exact expected output. An argument ending in a backslash inside quotes has that
    // backslash doubled, so the closing quote is not read as escaped.
    const struct
    {
        const char *program;
        QStringList arguments;
        const char *line;
    } cases[] = {
        {"C:\\Windows\\System32\\taskkill.exe",
         {"/f", "/t", "/im", "new tool.exe", "/fi", "PID ne 42"},
         "C:\\Windows\\System32\\taskkill.exe /f /t /im \"new tool.exe\" /fi \"PID ne 42\""},
        {"C:\\Program Files\\x.exe", {}, "\"C:\\Program Files\\x.exe\""},
        {"x.exe", {"", "a\\b"}, "x.exe \"\" a\\b"},
        {"x.exe", {"C:\\my dir\\"}, "x.exe \"C:\\my dir\\\\\""},
        {"x.exe", {"say \"hi\""}, "x.exe \"say \\\"hi\\\"\""},
    };
    // Each case compares the whole line, including whether the program path itself is quoted.
    for (const auto &c : cases) {
        EXPECT_EQ(platform::windowsCommandLine(QString::fromLatin1(c.program), c.arguments),
                  QString::fromLatin1(c.line));
    }
}

TEST(WindowsCommandLine, EveryArgumentSurvivesTheRuntimeParser)
{
    const QStringList arguments = {QString(),
                                   QStringLiteral("plain"),
                                   QStringLiteral("two words"),
                                   QStringLiteral("a\"b"),
                                   QStringLiteral("a\\\"b"),
                                   QStringLiteral("a\\\\\"b c"),
                                   QStringLiteral("ends\\"),
                                   QStringLiteral("ends in blank\\\\"),
                                   QStringLiteral("tab\there"),
                                   QStringLiteral("\""),
                                   QStringLiteral("\\\\server\\share\\a b"),
                                   QStringLiteral("& | < > ^ %PATH%"),
                                   QStringLiteral("中文 名字")};
    const QString line = platform::windowsCommandLine(QStringLiteral("p.exe"), arguments);
    ASSERT_TRUE(line.startsWith(QStringLiteral("p.exe ")));
    // mid(6) drops the unquoted program name and its one separating space, leaving only the
    // argument part for parseArguments.
    EXPECT_EQ(parseArguments(line.mid(6)), arguments);
}

} // namespace
