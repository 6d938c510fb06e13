/*
 * Turns the program's arguments into a CommandLine that says what to do: open the window, ask a
 * running instance for a control verb, print help or version, or fail with a message.
 * DecodeArguments comes first, turning argv bytes into text and noting the arguments that do not
 * survive a round trip. ParseCommandLine then checks in a fixed order: parse errors, help,
 * version, the control verbs with --json, and last the schedule file and --start.
 * PrintCommandLineAnswer prints the answers that need no window and gives the exit code, and
 * ReportFailedStart reports a start that cannot go on.
 */
#include "desktop/commandline.h"

#include "platform/messagebox.h"
#include "schedule/pauseplan.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

bool CommandLine::printsInsteadOfWindow() const
{
    // Every Action is named here. The return after the switch only covers a value outside the
    // enumeration.
    switch (action) {
    case Action::Run:
        return false;
    case Action::ShowHelp:
    case Action::ShowVersion:
    case Action::Fail:
    case Action::Control:
        return true;
    }
    return false;
}

QStringList DecodeArguments(int argc, const char *const *argv, QStringList *undecodable)
{
    QStringList arguments;
    // argv[0] is decoded too, so the list matches argv one for one.
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString text = QFile::decodeName(bytes);
        arguments << text;
        // A name whose bytes are not valid in the file name encoding decodes to text that encodes
        // back to other bytes, so it is listed.
        if (undecodable && QFile::encodeName(text) != bytes)
            *undecodable << text;
    }
    return arguments;
}

CommandLine ParseCommandLine(const QStringList &arguments, const QString &workingDirectory,
                             const QStringList &undecodable)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Speaks your reminders aloud on a schedule."));
    // Not addHelpOption(): its --help-all lists the toolkit's own options,
    // which cannot be shown before the application object exists.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays help on commandline options."));
    parser.addOption(helpOption);
    // addVersionOption registers -v and --version.
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption startOption(
        QStringLiteral("start"), QStringLiteral("Start the schedule once the window is up."));
    parser.addOption(startOption);
    // The pause option alone takes a value. It and the other verb options are added together
    // below.
    const QCommandLineOption pauseOption(
        QStringLiteral("pause"),
        QStringLiteral("Pause the running schedule for DURATION (30m, 1h, 90s, 1h30m); it starts "
                       "again by itself."),
        QStringLiteral("DURATION"));
    const QCommandLineOption resumeOption(QStringLiteral("resume"),
                                          QStringLiteral("End a pause: the schedule starts now."));
    const QCommandLineOption skipNextOption(
        QStringLiteral("skip-next"),
        QStringLiteral("The event due next starts its count-down again without playing."));
    const QCommandLineOption stopOption(QStringLiteral("stop"),
                                        QStringLiteral("Stop the running schedule."));
    const QCommandLineOption statusOption(
        QStringLiteral("status"),
        QStringLiteral("Print whether the schedule runs, is stopped or paused, and the event due "
                       "next; exit status 3 when the program is not running."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("With --status: print the status as JSON."));
    parser.addOptions({pauseOption, resumeOption, skipNextOption, stopOption, statusOption, jsonOption});
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("Schedule to open instead of the one in use when the program was last closed."),
        QStringLiteral("[FILE.sked]"));

    CommandLine result;
    // parse(), unlike process(), neither prints nor exits. Unknown options and missing values come
    // back as errorText for the caller to print.
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::Fail;
        result.text = parser.errorText();
        return result;
    }
    if (parser.isSet(helpOption)) {
        result.action = CommandLine::Action::ShowHelp;
        // Help is given before the application object exists, when the
        // parser cannot name the program by itself: the usage line names it
        // as the user typed it, without its folder.
        const QString programName =
            arguments.isEmpty() ? QStringLiteral("parlowen") : QFileInfo(arguments.first()).fileName();
        result.text = parser.helpText();
        const qsizetype usageEnd = result.text.indexOf(QStringLiteral(" [options]"));
        // Whatever stands between "Usage: " and " [options]" is replaced by the typed name. For
        // example, /usr/local/bin/x gives "Usage: x [options]". Help text without that shape is
        // left as it is.
        if (result.text.startsWith(QStringLiteral("Usage: ")) && usageEnd > 0)
            result.text.replace(0, usageEnd, QStringLiteral("Usage: ") + programName);
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.action = CommandLine::Action::ShowVersion;
        // Ends with a newline because PrintCommandLineAnswer prints the text as it stands.
        result.text = QCoreApplication::applicationName() + u' '
                      + QCoreApplication::applicationVersion() + u'\n';
        return result;
    }

    // When several verbs are set, control.verb ends up as the last one in this list. verbNames
    // still lists them all, and the check below turns that into an error.
    const std::pair<const QCommandLineOption &, ControlRequest::Verb> verbs[] = {
        {pauseOption, ControlRequest::Verb::Pause},   {resumeOption, ControlRequest::Verb::Resume},
        {skipNextOption, ControlRequest::Verb::SkipNext}, {stopOption, ControlRequest::Verb::Stop},
        {statusOption, ControlRequest::Verb::Status},
    };
    QStringList verbNames;
    for (const auto &[option, verb] : verbs) {
        if (parser.isSet(option)) {
            // Each verb option has a single name, so the first name is its long form, such as
            // "--stop".
            verbNames << QStringLiteral("--") + option.names().constFirst();
            result.control.verb = verb;
        }
    }
    // This runs before the verb checks, so --json with no verb at all fails here too.
    if (parser.isSet(jsonOption) && !parser.isSet(statusOption)) {
        result.action = CommandLine::Action::Fail;
        result.text = QStringLiteral("--json goes with --status only.");
        return result;
    }
    if (!verbNames.isEmpty()) {
        // action is set to Fail up front, so every early return in this branch is an error until
        // it is changed to Control at the end.
        result.action = CommandLine::Action::Fail;
        // --pause given twice is one verb name but two values, so it is counted here: "--pause 1h
        // --pause 2h" fails.
        if (verbNames.size() > 1 || parser.values(pauseOption).size() > 1) {
            result.text = QStringLiteral("Only one of %1 can be given at a time.").arg(verbNames.join(u' '));
            return result;
        }
        if (parser.isSet(startOption) || !parser.positionalArguments().isEmpty()) {
            result.text = verbNames.constFirst()
                          + QStringLiteral(" acts on the running program; it takes no --start or file.");
            return result;
        }
        if (result.control.verb == ControlRequest::Verb::Pause) {
            const QString length = parser.value(pauseOption);
            // ParsePauseLength gives nothing for text it cannot read. The seconds are kept only
            // for Pause.
            const std::optional<qint64> seconds = ParsePauseLength(length);
            if (!seconds) {
                result.text = QStringLiteral("Invalid pause length '%1': use hours, minutes and "
                                             "seconds such as 30m, 1h, 90s or 1h30m.")
                                  .arg(length);
                return result;
            }
            result.control.seconds = *seconds;
        }
        result.control.json = parser.isSet(jsonOption);
        result.action = CommandLine::Action::Control;
        return result;
    }

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        result.action = CommandLine::Action::Fail;
        result.text = QStringLiteral("Only one schedule file can be opened at a time.");
        return result;
    }
    if (files.size() == 1) {
        // An empty name is refused before it is made absolute.
        if (files.first().isEmpty()) {
            result.action = CommandLine::Action::Fail;
            result.text = QStringLiteral("The schedule file name is empty.");
            return result;
        }
        // Example: "../a.sked" run from /home/u/work becomes /home/u/a.sked, since cleanPath
        // removes the "..".
        const QString path = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(files.first()));
        // Opened by its decoded name, another file would open, or be made.
        if (undecodable.contains(files.first())) {
            // This return comes before --start is read, so the request carries only the unopenable
            // name.
            result.request.unopenableFile = path;
            return result;
        }
        result.request.file = path;
    }
    result.request.start = parser.isSet(startOption);
    return result;
}

int PrintCommandLineAnswer(const CommandLine &commandLine)
{
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        // Help and version go to standard output unchanged, with exit status success.
        std::fputs(qPrintable(commandLine.text), stdout);
        return EXIT_SUCCESS;
    case CommandLine::Action::Fail:
        // The program's name appears twice: as the prefix, and in the hint to run --help.
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(commandLine.text),
                     qPrintable(QCoreApplication::applicationName()));
        return EXIT_FAILURE;
    case CommandLine::Action::Run:
    case CommandLine::Action::Control:
        // Run and Control print nothing here, and the function returns success for them.
        break;
    }
    return EXIT_SUCCESS;
}

int ReportFailedStart(const CommandLine &commandLine, const QString &reason)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(reason));
    // A terminal start exits with ExitNotCarriedOut (2), which tells it apart from a bad command
    // line's EXIT_FAILURE. A window start shows the reason in a box as well.
    if (commandLine.printsInsteadOfWindow())
        return ExitNotCarriedOut;
    ShowMessageBox(nullptr, reason, QStringLiteral("Warning"));
    return EXIT_FAILURE;
}
