/*
 * Keeps a timed pause of the count-down. The constructor takes up an end stored by an earlier run,
 * and pauseUntil() starts a new pause. A single-shot timer then keeps checking the count-down's
 * clock until the end has passed, when resume() starts counting again. Any start of the count-down
 * ends the pause through onRunningChanged().
 */
#include "schedule/schedulepause.h"

#include "platform/settings.h"
#include "schedule/countdowncontroller.h"

#include <algorithm>

SchedulePause::SchedulePause(CountDownController *countDown, QObject *parent)
    : QObject(parent)
    , m_countDown(countDown)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SchedulePause::waitForEnd);
    connect(countDown, &CountDownController::runningChanged, this, &SchedulePause::onRunningChanged);
    const QDateTime kept = Settings::pausedUntil();
    // A stored end still ahead stops the count-down again. One already passed is erased, so the
    // next run does not find it.
    if (kept.isValid() && kept > countDown->now()) {
        m_countDown->stop();
        m_until = kept;
        waitForEnd();
    } else if (kept.isValid()) {
        Settings::setPausedUntil({});
    }
}

void SchedulePause::pauseUntil(const QDateTime &end)
{
    // Ends at or before now are ignored, so a pause under way keeps its own end.
    if (!end.isValid() || end <= m_countDown->now())
        return;
    m_countDown->stop();
    setUntil(end);
    waitForEnd();
}

void SchedulePause::resume()
{
    end();
    m_countDown->start();
}

void SchedulePause::end()
{
    m_timer.stop();
    if (isPaused())
        setUntil({});
}

void SchedulePause::setUntil(const QDateTime &until)
{
    m_until = until;
    // A pause that could not be kept still holds for this run.
    Settings::setPausedUntil(until);
    emit changed();
}

void SchedulePause::waitForEnd()
{
    if (!isPaused())
        return;
    const qint64 left = m_countDown->now().msecsTo(m_until);
    if (left <= 0) {
        resume();
        return;
    }
    // Capped at LongestWaitMs: with 90 s left the timer fires after 30 s, finds 60 s left and
    // starts again.
    m_timer.start(int(std::min<qint64>(left, LongestWaitMs)));
}

void SchedulePause::onRunningChanged(bool running)
{
    if (running)
        end();
}
