#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The lengths "Pause for" offers in the tray and the "Parlo" menu.
enum class PauseChoice {
    Minutes15,
    Minutes30,
    Hour1,
    Hours2,
    UntilTomorrowMorning,
};

// Every choice, in the order the menus list them.
QList<PauseChoice> PauseChoices();
// The menu's text: "15 minutes", ..., "until tomorrow 08:00".
QString PauseChoiceText(PauseChoice choice);
// When a pause chosen at `now` ends: a length from now, or 08:00 of the
// day after `now`'s.
QDateTime PauseEnd(PauseChoice choice, const QDateTime &now);

// The longest pause asked for by a number of seconds: what fits in the
// unsigned 32 bits that the session bus carries.
constexpr qint64 MaximumPauseSeconds = 0xFFFFFFFFLL;

// A pause's length as the command line takes it: hours, minutes and
// seconds, each a number with its unit, in that order, at least one of
// them: "30m", "1h", "90s", "1h30m". None for anything else, for a length
// of zero and for one beyond MaximumPauseSeconds.
std::optional<qint64> ParsePauseLength(QStringView text);
