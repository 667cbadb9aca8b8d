#include "CliAccessGrant.h"
#include "CliCommandLine.h"
#include "CliQuery.h"
#include "CliRunner.h"
#include "CliSettings.h"
#include "CloseSignals.h"
#include "ConsoleOutput.h"
#include "OutputPipe.h"
#include "RfEngine.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "version/Version.h"

#include "RfToolVersion.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

void print(std::FILE *file, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file);
    std::fflush(file);
}

} // namespace

// The command-line runner: the RF tests without a window, on one board or several at once.
int main(int argc, char **argv)
{
    OutputPipe::keepBytesUnchanged();
    QCoreApplication app(argc, argv);
    const Version version;
    // The window's identity: the per-user data folder, and with it the results database, is
    // the one the window's history shows.
    QCoreApplication::setOrganizationName(QStringLiteral(RFTOOL_ORGANIZATION));
    QCoreApplication::setApplicationName(QStringLiteral(RFTOOL_NAME));
    QCoreApplication::setApplicationVersion(version.calcVersionStr());

    CliCommandLine command_line;
    switch (command_line.parse(QCoreApplication::arguments())) {
    case CliCommandLine::Outcome::ShowHelp:
        print(stdout, command_line.helpText());
        return CLI_EXIT_COMPLETED;
    case CliCommandLine::Outcome::ShowVersion:
        print(stdout, QString("%1 %2\n").arg(version.name + "-cli",
                                             QCoreApplication::applicationVersion()));
        return CLI_EXIT_COMPLETED;
    case CliCommandLine::Outcome::Error:
        print(stderr, command_line.errorText() + "\n\n" + command_line.helpText());
        return CLI_EXIT_USAGE;
    case CliCommandLine::Outcome::Run:
        break;
    }

    if (command_line.request().query) {
        ConsoleOutput out(stderr);
        return CliQuery(command_line.request(), out).run();
    }

    QString error;
    const std::optional<CliTest> test = CliSettings::apply(command_line.request(), error);
    if (!test) {
        print(stderr, error + "\n");
        return CLI_EXIT_USAGE;
    }

    // The settings' language, also for the core's texts that look it up through gol.
    LanguageControl language(FaceConfig().getIntCfg(FACE_I_LANGUAGE).value_or(LGM_CN));
    gol::language = &language;

    if (command_line.request().grant_access) {
        FaceConfig cfg;
        ConsoleOutput out(stdout);
        return CliAccessGrant(cfg.getIntCfg(FACE_I_USB_VID).value_or(0),
                              cfg.getIntCfg(FACE_I_USB_PID).value_or(0),
                              cfg.getStrCfg(FACE_S_USB_FILTER).value_or(QString()), out)
            .run();
    }

    RfEngine::registerTypes();
    qRegisterMetaType<ResultRecord>();
#ifdef SIGPIPE
    // A reader that went away is noticed by the failed write, and the runs are stopped
    // cleanly instead of the process being killed with the board still sending.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    CliRunner runner(command_line.request(), *test, language);
    // Ctrl+C, SIGTERM and SIGHUP stop the runs as the Stop button does; a second one ends the
    // process.
    CloseSignals close_signals;
    QObject::connect(&close_signals, &CloseSignals::closeRequested, &runner, &CliRunner::interrupt);
    QObject::connect(&runner, &CliRunner::done, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    if (!runner.start()) {
        return CLI_EXIT_USAGE;
    }
    return QCoreApplication::exec();
}
