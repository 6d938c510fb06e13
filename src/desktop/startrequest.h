#pragma once

#include <QString>

// What a start of the program asks for: a schedule to open and whether to
// start it. The first start carries it out itself; a later one hands it to
// the program already running.
struct StartRequest
{
    // Absolute path of the schedule file to open; empty opens none.
    QString file;
    // Run the Start command once the schedule is open.
    bool start = false;
    // A file named whose name cannot be carried over to the file system as
    // it was given (as decoded, for the user): nothing is opened or started,
    // the user is told.
    QString unopenableFile = {};
    // Once started, pause the schedule for this many seconds (--pause of a
    // start that found no program running); 0 pauses nothing.
    qint64 pauseSeconds = 0;
    // Once started, skip the event due next (--skip-next, likewise).
    bool skipNext = false;

    bool operator==(const StartRequest &) const = default;
};
