/*
 * Runs tshark with the given Lua dissector on a capture and returns either the chosen fields of
 * each packet or the problem lines of the full decode. Both go through run(), which fails on a
 * timeout, a crash or a nonzero exit, and also when tshark's error output mentions Lua, which
 * counts as a failed dissector load.
 */
#include "Tshark.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

constexpr int TSHARK_TIMEOUT_MS = 120000;

} // namespace

Tshark::Tshark(QString dissector) : dissector(std::move(dissector)) {}

bool Tshark::run(const QStringList &arguments, QString &output, QString &error) const
{
    QProcess tshark;
    tshark.start(QStringLiteral("tshark"),
                 QStringList{QStringLiteral("-X"), QStringLiteral("lua_script:") + dissector} +
                     arguments);
    if (!tshark.waitForFinished(TSHARK_TIMEOUT_MS) || tshark.exitStatus() != QProcess::NormalExit ||
        tshark.exitCode() != 0) {
        error =
            QStringLiteral("tshark failed: %1 %2")
                .arg(tshark.errorString(), QString::fromLocal8Bit(tshark.readAllStandardError()));
        return false;
    }
    const QString messages = QString::fromLocal8Bit(tshark.readAllStandardError());
    // Any mention of Lua on stderr counts as a failed load, even after a zero exit.
    if (messages.contains(QStringLiteral("Lua"))) {
        error = QStringLiteral("tshark did not load %1: %2").arg(dissector, messages);
        return false;
    }
    output = QString::fromUtf8(tshark.readAllStandardOutput());
    return true;
}

bool Tshark::fields(const QString &capture, const QStringList &fields, QVector<QStringList> &rows,
                    QString &error) const
{
    // Tab-separated columns; occurrence=a keeps every value of a repeated field, joined by commas,
    // so a packet with two values of one field gives "1,2" in its column.
    QStringList arguments{QStringLiteral("-r"), capture,
                          QStringLiteral("-T"), QStringLiteral("fields"),
                          QStringLiteral("-E"), QStringLiteral("separator=/t"),
                          QStringLiteral("-E"), QStringLiteral("occurrence=a"),
                          QStringLiteral("-E"), QStringLiteral("aggregator=,")};
    for (const QString &field : fields) {
        arguments << QStringLiteral("-e") << field;
    }
    QString output;
    if (!run(arguments, output, error)) {
        return false;
    }
    rows.clear();
    // Empty lines are skipped, so an empty capture gives no rows.
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        rows.push_back(line.split(QLatin1Char('\t')));
    }
    return true;
}

bool Tshark::problems(const QString &capture, QStringList &lines, QString &error) const
{
    QString output;
    if (!run({QStringLiteral("-r"), capture, QStringLiteral("-V")}, output, error)) {
        return false;
    }
    static const QRegularExpression frame(QStringLiteral("^Frame \\d+:"));
    static const QRegularExpression problem(QStringLiteral(
        "Malformed|Undecoded|Expert Info \\((Error|Warning)/|Severity level: (Error|Warning)"));
    lines.clear();
    QString current_frame;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (frame.match(line).hasMatch()) {
            // Keeps the text before the first colon, e.g. "Frame 12" from "Frame 12: 60 bytes on
            // wire"; problem lines before any frame get an empty name.
            current_frame = line.section(QLatin1Char(':'), 0, 0);
        } else if (problem.match(line).hasMatch()) {
            lines << current_frame + QStringLiteral(": ") + line.trimmed();
        }
    }
    return true;
}
