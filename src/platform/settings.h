#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// KQ.ini, the program's settings file ($XDG_CONFIG_HOME/parlowen/KQ.ini, an
// INI file of plain sections and keys): the one place that knows its
// sections, keys and defaults. Every read looks at the file as it is now, so
// no part of the program (nor a second start) holds a stale copy; every
// write goes to the file at once and tells whether it took.
//
// A write that did not take returns false and gives the reason, in the
// system's words as far as they can be had, in `*reason` when asked for.
class Settings
{
public:
    Settings() = delete;

    static QString filePath();
    // The user's text for a write that did not take: the file and the reason.
    static QString notWrittenText(const QString &reason);

    // "FILE"/"LAST": the schedule in use when the window was last closed;
    // `fallback` when none was ever recorded. An empty text means none.
    static QString lastSchedule(const QString &fallback);
    static bool setLastSchedule(const QString &path, QString *reason = nullptr);

    // "Last"/"FileName": the sound file chosen last in the event editor,
    // proposed for the next new event; `fallback` when none was chosen.
    static QString lastWaveFile(const QString &fallback);
    static bool setLastWaveFile(const QString &path, QString *reason = nullptr);

    // "Speech"/"Voice" and "Rate": the voice and speed used last for Speak;
    // empty and nothing while none was used yet.
    static QString speechVoice();
    static std::optional<int> speechRate();
    static bool setSpeech(const QString &voice, int rate, QString *reason = nullptr);

    // "Desktop"/"Notify": whether a firing event also shows a notification;
    // on by default.
    static bool notify();
    static bool setNotify(bool on, QString *reason = nullptr);

    // "WorkingHours"/"Enabled": whether the count-down runs only in working
    // hours; off by default, and for any text but "true" (or "1").
    static bool workingHoursEnabled();
    // "WorkingHours"/"Mon" to "Sun": each day's working hours as text,
    // Monday first; empty for a day off. Reading them is the working week's.
    static QStringList workingDays();
    static bool setWorkingHours(bool enabled, const QStringList &days, QString *reason = nullptr);

    // "Holds": which conditions hold the reminders back, each on by default
    // ("Microphone", "DoNotDisturb", "FullScreen"; "Locked" pauses the
    // count-down), and "RestartAfterAwayMinutes", the minutes of a locked
    // screen after which every count-down starts again from its interval
    // (0, the default, never).
    enum class Hold { Microphone, DoNotDisturb, FullScreen, Locked };
    static bool holdEnabled(Hold hold);
    static bool setHoldEnabled(Hold hold, bool on, QString *reason = nullptr);
    static int restartAfterAwayMinutes();
    static bool setRestartAfterAwayMinutes(int minutes, QString *reason = nullptr);

    // "Desktop"/"SnoozeMinutes": how long a notification's Snooze puts its
    // event off; 5 when not set or out of range.
    static constexpr int DefaultSnoozeMinutes = 5;
    static constexpr int MinimumSnoozeMinutes = 1;
    static constexpr int MaximumSnoozeMinutes = 24 * 60;
    static int snoozeMinutes();
    static bool setSnoozeMinutes(int minutes, QString *reason = nullptr);

    // "Desktop"/"PausedUntil": the end of a "Pause for" under way, so that a
    // start within the pause keeps it; invalid when none is.
    static QDateTime pausedUntil();
    static bool setPausedUntil(const QDateTime &until, QString *reason = nullptr);

    // "Recovered"/"Announced": the names of the recovery files the user has
    // already been told of.
    static QStringList announcedRecoveries();
    static bool setAnnouncedRecoveries(const QStringList &names, QString *reason = nullptr);
};
