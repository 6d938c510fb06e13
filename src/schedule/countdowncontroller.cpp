#include "schedule/countdowncontroller.h"

#include "schedule/playbackengine.h"
#include "schedule/scheduletick.h"

#include <QScopedValueRollback>
#include <QTimeZone>
#include <QTimer>

CountDownController::CountDownController(EventTable *table, SoundPlayer playSound, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_engine(std::make_unique<PlaybackEngine>(table, std::move(playSound)))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(TickMs);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(TimerId); });
}

CountDownController::~CountDownController()
{
    shutdown();
}

void CountDownController::start()
{
    const bool wasRunning = isRunning();
    m_timer->start();
    if (!wasRunning)
        emit runningChanged(true);
}

void CountDownController::stop()
{
    const bool wasRunning = isRunning();
    m_engine->requestStop();
    m_timer->stop();
    if (wasRunning)
        emit runningChanged(false);
}

bool CountDownController::isRunning() const
{
    return m_timer->isActive();
}

void CountDownController::shutdown()
{
    m_timer->stop();
    m_engine->shutdown();
}

void CountDownController::OnTimer(int nIDEvent)
{
    Q_UNUSED(nIDEvent);
    if (m_inTick)
        return;
    const QScopedValueRollback inTick(m_inTick, true);
    const QDateTime now = m_clock();
    if (now.date() != m_day) {
        m_day = now.date();
        emit playDayChanged(m_day);
    }
    if (const bool outside = !workingHoursAdmit(now); outside != m_outsideWorkingHours) {
        m_outsideWorkingHours = outside;
        emit outsideWorkingHoursChanged(outside);
    }
    if (!mayCountAt(now))
        return;
    const TickResult tick = ScheduleTick(*m_table, *m_engine, playWindowOn(m_day), now, m_pauseText);
    if (tick.firedRow >= 0)
        emit eventFired(tick.firedRow);
}

void CountDownController::setPauseText(const QString &text)
{
    m_pauseText = text;
}

void CountDownController::setPlayWindow(bool enabled, QTime from, QTime to)
{
    m_playBetween = enabled;
    m_from = from;
    m_to = to;
}

bool CountDownController::mayCountAt(const QDateTime &now) const
{
    return playWindowOn(now.date()).admits(now) && workingHoursAdmit(now);
}

void CountDownController::setWorkingHours(std::optional<WorkingWeek> week)
{
    m_workingHours = std::move(week);
}

std::optional<QDateTime> CountDownController::outsideWorkingHoursUntil(const QDateTime &now) const
{
    if (workingHoursAdmit(now))
        return std::nullopt;
    return m_workingHours->nextStart(now, QTimeZone::systemTimeZone());
}

// Reckoned in the system's time zone as it is at each tick, so that a change
// of zone is followed at once.
bool CountDownController::workingHoursAdmit(const QDateTime &now) const
{
    return !m_workingHours || m_workingHours->admits(now, QTimeZone::systemTimeZone());
}

PlayWindow CountDownController::playWindowOn(QDate day) const
{
    return {m_playBetween, QDateTime(day, m_from), QDateTime(day, m_to)};
}
