/*
 * Stores TestLimits as key=value lines. lines() writes each key of LimitsText in its order.
 * Loading reads through KeyValueFile, applies the entries to a copy with LimitsText::set, checks
 * the result for contradictions and only then assigns it back. The same lines, formatted, are what
 * configLines() gives for configuration files and what hash() digests.
 */
#include "LimitsFile.h"

#include "KeyValueFile.h"
#include "LimitsText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

KeyValueFile::Lines lines(const TestLimits &limits)
{
    KeyValueFile::Lines out;
    for (const QString &key : LimitsText::keys()) {
        out.append({key, LimitsText::get(limits, key)});
    }
    return out;
}

bool applyEntries(const KeyValueFile::Read &read, TestLimits &limits, FileProblem *problem)
{
    const auto fail = [problem](const FileProblem &p) {
        if (problem != nullptr) {
            *problem = p;
        }
        return false;
    };
    if (read.problem) {
        return fail(read.problem);
    }
    // Entries go into a copy, so a refused line or a contradiction leaves the caller's limits
    // untouched.
    TestLimits loaded = limits;
    for (const KeyValueFile::Entry &entry : read.entries) {
        QString detail;
        if (const char *reason = LimitsText::set(loaded, entry.key, entry.value, detail)) {
            return fail(FileProblem{read.problem.path, entry.line, reason, detail});
        }
    }
    if (const LimitsText::Contradiction c = LimitsText::contradiction(loaded)) {
        // Blamed on the last line that set one of the limits involved.
        int line = 0;
        for (const KeyValueFile::Entry &entry : read.entries) {
            if (c.keys.contains(entry.key)) {
                line = entry.line;
            }
        }
        return fail(FileProblem{QString(), line, c.reason_key, QString()});
    }
    limits = loaded;
    return true;
}

bool loadLines(const QString &path, const QString &key_prefix, TestLimits &limits,
               FileProblem *problem)
{
    const bool ok = applyEntries(KeyValueFile::read(path, key_prefix), limits, problem);
    // The problems built in applyEntries carry no path of their own, so the path is set here on
    // every failure.
    if (!ok && problem != nullptr) {
        problem->path = path;
    }
    return ok;
}

} // namespace

QString LimitsFile::pathBeside(const QString &settings_path)
{
    return QFileInfo(settings_path)
        .absoluteDir()
        .filePath(QStringLiteral("VorlinUsbDeviceRFTool.limits"));
}

bool LimitsFile::load(const QString &path, TestLimits &limits, FileProblem *problem)
{
    return loadLines(path, QString(), limits, problem);
}

bool LimitsFile::loadFromConfig(const QString &config_path, TestLimits &limits,
                                FileProblem *problem)
{
    return loadLines(config_path, QStringLiteral("LIMIT_"), limits, problem);
}

bool LimitsFile::save(const QString &path, const TestLimits &limits, QString *error)
{
    return KeyValueFile::write(path, lines(limits), ReplacingFile::Access::Shared, error);
}

QByteArray LimitsFile::configLines(const TestLimits &limits)
{
    return KeyValueFile::format(lines(limits));
}

// configLines() writes each key once, in LimitsText's order, with an empty value when unset, so
// equal limits give equal bytes and equal hashes.
QString LimitsFile::hash(const TestLimits &limits)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(configLines(limits), QCryptographicHash::Sha256).toHex());
}
