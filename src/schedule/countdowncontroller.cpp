/*
 * Drives the schedule's count-down from a repeating timer. Each tick first announces a change of
 * day or of working hours. Then, unless a pause, the play window or working hours stop it, the
 * tick hands the table and playback engine to ScheduleTick and reports a fired row. Holds and
 * pauses, kept in m_holds, stop any playing sound when switched on and announce the change.
 * describeHolds turns them into status.
 */
#include "schedule/countdowncontroller.h"

#include "schedule/eventtable.h"
#include "schedule/playbackengine.h"
#include "schedule/scheduletick.h"
#include "schedule/timetext.h"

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
    // The signal goes out only on a real change; start on a running timer just restarts its
    // interval.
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
    // A timeout that arrives while a tick is still under way is dropped. The rollback clears the
    // flag on every return from this function.
    if (m_inTick)
        return;
    const QScopedValueRollback inTick(m_inTick, true);
    const QDateTime now = m_clock();
    // Both changes are announced before the may-count check, so they are seen even while the
    // count-down stands still.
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
    // Holds still let the count-down run; they only decide, through the last argument, whether a
    // due row may fire now. A negative firedRow means nothing fired.
    const TickResult tick = ScheduleTick(*m_table, *m_engine, playWindowOn(m_day), now,
                                         m_pauseText, m_holds.mayFireAt(now));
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
    return !m_holds.isPaused() && playWindowOn(now.date()).admits(now) && workingHoursAdmit(now);
}

void CountDownController::setWorkingHours(std::optional<WorkingWeek> week)
{
    m_workingHours = std::move(week);
}

std::optional<QDateTime> CountDownController::outsideWorkingHoursUntil(const QDateTime &now) const
{
    if (workingHoursAdmit(now))
        return std::nullopt;
    // Reached only when workingHoursAdmit is false, which needs a week to be set, so the optional
    // holds a value here.
    return m_workingHours->nextStart(now, QTimeZone::systemTimeZone());
}

// Reckoned in the system's time zone as it is at each tick, so that a change
// of zone is followed at once.
bool CountDownController::workingHoursAdmit(const QDateTime &now) const
{
    return !m_workingHours || m_workingHours->admits(now, QTimeZone::systemTimeZone());
}

void CountDownController::setHold(const QString &reason, bool on)
{
    // setHold returning false means no change, so nothing is interrupted or signalled. The hold is
    // stamped with the clock's current time.
    if (!m_holds.setHold(reason, on, m_clock()))
        return;
    if (on)
        interruptPlay();
    emit holdsChanged();
}

void CountDownController::setPaused(const QString &reason, bool on)
{
    if (!m_holds.setPause(reason, on))
        return;
    if (on)
        interruptPlay();
    emit holdsChanged();
}

void CountDownController::interruptPlay()
{
    m_engine->interruptPlay();
}

QStringList CountDownController::waitingEvents() const
{
    QStringList names;
    for (int row : RowsInFiringOrder(*m_table))
        names << m_table->text(row, EventTable::EventName);
    return names;
}

void CountDownController::describeHolds(ScheduleStatus &status) const
{
    // A stopped count-down leaves the status as given. A pause outranks a hold, and only a hold
    // lists the events waiting to fire.
    if (!isRunning())
        return;
    if (m_holds.isPaused()) {
        status.state = ScheduleStatus::State::Paused;
        status.reason = m_holds.pauseReason();
    } else if (m_holds.isHolding()) {
        status.state = ScheduleStatus::State::Holding;
        status.reason = m_holds.holdReason();
        status.waiting = waitingEvents();
    }
}

void CountDownController::restartFromIntervals()
{
    const EventTable::ChangeBatch batch(*m_table);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // Only enabled rows start again; for example, an interval of "00:10:00" puts ten minutes
        // back into "Start in". Disabled rows keep theirs.
        if (m_table->isEnabled(row))
            m_table->setStartIn(row, ParseTimeText(m_table->text(row, EventTable::Interval)));
    }
}

PlayWindow CountDownController::playWindowOn(QDate day) const
{
    // Each local date and time costs a look at the system's time zone; the
    // tick asks for the window every second, mostly with it switched off.
    if (!m_playBetween)
        return {};
    // Both ends fall on the same day, so a span whose end is before its start, such as 22:00 to
    // 06:00, admits no time at all.
    return {true, QDateTime(day, m_from), QDateTime(day, m_to)};
}
