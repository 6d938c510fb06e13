#pragma once

#include "platform/settings.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class CountDownController;
class HoldSource;

// Tells the count-down what the desktop's watchers see, as far as the
// user's Holds settings let it: a call, do-not-disturb or a full-screen
// window holds back the events that come due, a locked screen pauses the
// whole count-down. A lock that lasted at least the minutes of "Holds/
// RestartAfterAwayMinutes" was the break the reminders were for: every
// count-down of a running schedule starts again from its interval.
class HoldMonitor : public QObject
{
    Q_OBJECT

public:
    struct Source
    {
        Settings::Hold kind;
        HoldSource *source;
    };

    // Takes the sources over; a kind without a source never holds.
    HoldMonitor(CountDownController *countDown, const QList<Source> &sources,
                QObject *parent = nullptr);
    // With the desktop's own watchers.
    static HoldMonitor *forDesktop(CountDownController *countDown, QObject *parent = nullptr);

    HoldSource *source(Settings::Hold kind) const;
    // The user's word for a hold, as the tray and the window tell it.
    static QString reasonText(Settings::Hold kind);

    // Takes the tick boxes of the Holds settings as they are now.
    void applySettings();

private:
    void sourceChanged(const Source &source);
    void tellCountDown(const Source &source);

    CountDownController *m_countDown;
    QList<Source> m_sources;
    QList<Settings::Hold> m_enabled;
    QDateTime m_lockedSince;
};
