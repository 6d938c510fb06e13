#pragma once

#include "desktop/startrequest.h"

#include <QString>
#include <QStringList>

// What --pause, --resume, --skip-next, --stop and --status ask of the
// program already running.
struct ControlRequest
{
    enum class Verb { Pause, Resume, SkipNext, Stop, Status };
    Verb verb = Verb::Status;
    // The pause's length.
    qint64 seconds = 0;
    // --status --json: the status as JSON.
    bool json = false;
};

// The program's command line:  parlowen [--start] [FILE.sked], or one of
// the control verbs.
struct CommandLine
{
    enum class Action {
        Run,         // open the window with `request`
        Control,     // ask the running program for `control` and print its answer
        ShowHelp,    // print `text` and end
        ShowVersion, // print `text` and end
        Fail,        // print `text`, the mistake, on standard error and end
    };
    Action action = Action::Run;
    StartRequest request;
    ControlRequest control;
    QString text;

    // True when this start answers on the terminal instead of opening a
    // window: whatever stops it is told on standard error, never in a box,
    // since nobody may be looking at the screen.
    bool printsInsteadOfWindow() const;
};

// The exit status of a start that could not do what its command line asked
// (the running program did not take it); standard error says why.
constexpr int ExitNotCarriedOut = 2;
// The exit status of --status when no program runs.
constexpr int ExitNotRunning = 3;

// The arguments in `argv` as text, decoded as file names are. Those that do
// not come back unchanged when encoded again (bytes that are not valid in
// the encoding of file names) are listed in `*undecodable` too, when given:
// as a file name, such a text names another file.
QStringList DecodeArguments(int argc, const char *const *argv, QStringList *undecodable);

// Parses `arguments` (the program's name first, as in argv). A relative file
// name is made absolute against `workingDirectory`, so that the request means
// the same file to a program running elsewhere. A file name among
// `undecodable` (see DecodeArguments) is not opened: the request names it
// as unopenable and asks for nothing else.
CommandLine ParseCommandLine(const QStringList &arguments, const QString &workingDirectory,
                             const QStringList &undecodable = {});

// Prints what a command line that does not open the window asks for (help,
// version or the mistake) and returns the program's exit code.
int PrintCommandLineAnswer(const CommandLine &commandLine);

// Tells why this start cannot go on: on standard error, and in a box as well
// unless the command line prints instead of opening a window. Returns the
// program's exit code.
int ReportFailedStart(const CommandLine &commandLine, const QString &reason);
