#pragma once

#include "desktop/commandline.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

// A start with --pause, --resume, --skip-next, --stop or --status asks the
// program already running over the session bus (its ControlService), which
// answers each call, the status included, and prints the answer here.
struct ControlOutcome
{
    int exitCode = 0;
    // No program runs: this start is to run it, carrying the request.
    bool startInstead = false;
};

ControlOutcome RunControlCommand(const ControlRequest &request);
// The start that carries out `request` where no program ran: as --start,
// then the pause or the skip.
CommandLine StartInsteadOf(const ControlRequest &request);

// --status's one line: "running", "stopped" or "paused until 14:30" (with
// the date when the pause ends on another day than `now`'s), then the event
// due next and its "Start in".
QString StatusLine(const QVariantMap &status, const QDateTime &now);
// --status --json: the Status() map as one JSON object on one line.
QByteArray StatusJson(const QVariantMap &status);
