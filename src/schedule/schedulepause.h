#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

class CountDownController;

// "Pause for": the count-down stops as with Stop and starts again by itself
// when the pause ends. The end is kept in KQ.ini, so that a start of the
// program within the pause keeps it. Any Start ends the pause; so does
// Stop, through end(). The time is the count-down's clock, so a test that
// sets that clock moves the pause's end with it.
class SchedulePause : public QObject
{
    Q_OBJECT

public:
    // The longest the timer waits before it looks at the clock again: a
    // computer that sleeps through the pause's end wakes to a timer that
    // counted none of the sleep.
    static constexpr int LongestWaitMs = 30 * 1000;

    // Takes up a pause an earlier run left under way that has not ended yet.
    explicit SchedulePause(CountDownController *countDown, QObject *parent = nullptr);

    // Stops the count-down until `end`; a pause under way ends then instead.
    // An end that is not later than now changes nothing.
    void pauseUntil(const QDateTime &end);
    // Ends the pause and starts the count-down now.
    void resume();
    // Ends the pause; the count-down stays as it is.
    void end();

    bool isPaused() const { return m_until.isValid(); }
    QDateTime until() const { return m_until; }

signals:
    // The pause began, moved or ended.
    void changed();

private:
    void setUntil(const QDateTime &until);
    void waitForEnd();
    void onRunningChanged(bool running);

    CountDownController *m_countDown;
    QTimer m_timer;
    QDateTime m_until;
};
