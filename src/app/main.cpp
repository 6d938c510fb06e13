#include "app/schedulerapp.h"
#include "desktop/commandline.h"
#include "desktop/controlclient.h"
#include "desktop/localsocketinstance.h"
#include "desktop/terminationsignals.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(QStringLiteral("parlowen"));
    QApplication::setApplicationVersion(QStringLiteral(PARLOWEN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("parlowen"));

    // Help and version need no display. A mistake is judged only once the
    // application object has taken its own options (-platform, -style...).
    CommandLine commandLine =
        ParseCommandLine(DecodeArguments(argc, argv, nullptr), QDir::currentPath());
    if (commandLine.action == CommandLine::Action::ShowHelp
        || commandLine.action == CommandLine::Action::ShowVersion)
        return PrintCommandLineAnswer(commandLine);
    // --status and --stop only ask the running program, and need no display
    // either. (The verbs that may start the program ask once the application
    // object is made: the bus connection must be the one the program keeps.)
    if (commandLine.action == CommandLine::Action::Control
        && (commandLine.control.verb == ControlRequest::Verb::Status
            || commandLine.control.verb == ControlRequest::Verb::Stop)) {
        QCoreApplication asker(argc, argv);
        return RunControlCommand(commandLine.control).exitCode;
    }

    QApplication app(argc, argv);
    // The application object has taken its own options out of argv.
    QStringList undecodable;
    commandLine =
        ParseCommandLine(DecodeArguments(argc, argv, &undecodable), QDir::currentPath(), undecodable);
    // A verb that goes on as a start still answers on the terminal.
    const CommandLine asked = commandLine;
    if (commandLine.action == CommandLine::Action::Control) {
        const ControlOutcome outcome = RunControlCommand(commandLine.control);
        if (!outcome.startInstead)
            return outcome.exitCode;
        // No program runs: this one does, carrying out the request.
        commandLine = StartInsteadOf(commandLine.control);
    }
    if (commandLine.action != CommandLine::Action::Run)
        return PrintCommandLineAnswer(commandLine);

    // Ended from outside (the session's end, `kill`, Ctrl+C), the program
    // ends in order: nothing of the schedule is lost. Until the window is
    // made nothing of the user's is open, so such a request ends the start
    // at once: it ends every event loop, that of the wait for the running
    // program's answer and that of a box telling why this start cannot go
    // on. (Before this point the signals still end the program by their
    // default action, as they should: there is nothing to keep either.)
    TerminationSignals termination;
    if (!termination.isActive())
        std::fprintf(stderr, "parlowen: %s\n", qPrintable(termination.errorString()));
    const QMetaObject::Connection endStart =
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &app,
                         [] { QCoreApplication::exit(0); });

    LocalSocketInstance instance;
    const SingleInstance::Claim claim = instance.claim(commandLine.request);
    int exitCode = EXIT_SUCCESS;
    if (claim == SingleInstance::Claim::Failed)
        exitCode = ReportFailedStart(asked, instance.errorString());
    if (termination.isEnding())
        termination.endAsUnhandled();
    // Handed over, told why not, or asked to quit some other way (the
    // session's end) while waiting.
    if (claim != SingleInstance::Claim::First)
        return exitCode;
    QObject::disconnect(endStart);

    CSchedulerApp theApp(commandLine.request, &instance, &termination);
    theApp.InitInstance();
    return EXIT_SUCCESS;
}
