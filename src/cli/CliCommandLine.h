#pragma once

#include "CliRequest.h"

#include <QCommandLineParser>

// The runner's command line: the options, their --help text and the checks that need no
// settings (forms and ranges of the values, options that exclude each other). Checks that
// depend on the test mode are made when the request is applied to the settings.
class CliCommandLine
{
public:
    enum class Outcome
    {
        Run,
        ShowHelp,
        ShowVersion,
        Error,
    };

    CliCommandLine();
    CliCommandLine(const CliCommandLine &) = delete;
    CliCommandLine &operator=(const CliCommandLine &) = delete;

    // arguments as QCoreApplication::arguments() gives them, the program first.
    Outcome parse(const QStringList &arguments);
    const CliRequest &request() const { return request_; }
    // Why parse() gave Error, one line.
    QString errorText() const { return error_; }
    QString helpText() const;

private:
    bool readValues();
    bool fail(const QString &text);
    bool readInt(const QString &name, int min, int max, std::optional<int> &value);
    bool readHexId(const QString &name, std::optional<int> &value);
    bool readBoardNumbers(const QString &name, std::vector<int> &numbers);
    bool readStation();
    bool readQuery();
    bool readTime(const QString &name, QDateTime &time);

    QCommandLineParser parser_;
    CliRequest request_;
    QString error_;
};
