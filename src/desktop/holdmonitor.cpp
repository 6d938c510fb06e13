/*
 * Turns what each desktop watcher reports into holds and pauses on the count-down, filtered by the
 * Holds boxes the user has ticked. The constructor takes each source as a child, routes its
 * activeChanged signal to sourceChanged, and then lets applySettings cache the enabled kinds and
 * push every source's current state. After that, each change pushes only the source that changed.
 * A locked screen calls setPaused, every other kind calls setHold, and reasonText names each one.
 * m_lockedSince records when the lock began, so that an unlock can tell whether the time away
 * calls for a restart.
 */
#include "desktop/holdmonitor.h"

#include "desktop/donotdisturbwatcher.h"
#include "desktop/fullscreenwatcher.h"
#include "desktop/microphonewatcher.h"

#include "desktop/holdsource.h"
#include "desktop/screenlockwatcher.h"
#include "schedule/countdowncontroller.h"

HoldMonitor::HoldMonitor(CountDownController *countDown, const QList<Source> &sources,
                         QObject *parent)
    : QObject(parent)
    , m_countDown(countDown)
    , m_sources(sources)
{
    for (const Source &source : std::as_const(m_sources)) {
        // Reparenting makes the monitor own every watcher, so they are deleted with it.
        source.source->setParent(this);
        // The Source is captured by value, so each slot knows its own kind and watcher.
        connect(source.source, &HoldSource::activeChanged, this,
                [this, source] { sourceChanged(source); });
    }
    applySettings();
    // A screen that is already locked starts the away clock now, so its time away is counted from
    // the monitor's creation.
    for (const Source &source : std::as_const(m_sources)) {
        if (source.kind == Settings::Hold::Locked && source.source->isActive())
            m_lockedSince = m_countDown->now();
    }
}

HoldMonitor *HoldMonitor::forDesktop(CountDownController *countDown, QObject *parent)
{
    auto *screenLock = new ScreenLockWatcher;
    // Whatever the settings: a play would be cut off by the sleep anyway,
    // and go on, mid-word, at the wake-up.
    connect(screenLock, &ScreenLockWatcher::aboutToSleep, countDown,
            &CountDownController::interruptPlay);
    return new HoldMonitor(countDown,
                           {
                               {Settings::Hold::Microphone, new MicrophoneWatcher},
                               {Settings::Hold::DoNotDisturb, new DoNotDisturbWatcher},
                               {Settings::Hold::FullScreen, new FullScreenWatcher},
                               {Settings::Hold::Locked, screenLock},
                           },
                           parent);
}

HoldSource *HoldMonitor::source(Settings::Hold kind) const
{
    // This is a linear search; a kind that was never given a source yields nullptr.
    for (const Source &source : m_sources) {
        if (source.kind == kind)
            return source.source;
    }
    return nullptr;
}

QString HoldMonitor::reasonText(Settings::Hold kind)
{
    switch (kind) {
    case Settings::Hold::Microphone:
        return QStringLiteral("microphone in use");
    case Settings::Hold::DoNotDisturb:
        return QStringLiteral("do not disturb");
    case Settings::Hold::FullScreen:
        return QStringLiteral("full-screen window");
    // Locked falls through to the return after the switch, as does any value outside the enum.
    case Settings::Hold::Locked:
        break;
    }
    return QStringLiteral("screen locked");
}

void HoldMonitor::applySettings()
{
    // Clearing the list first means a box that has just been unticked drops out.
    m_enabled.clear();
    for (Settings::Hold kind : {Settings::Hold::Microphone, Settings::Hold::DoNotDisturb,
                                Settings::Hold::FullScreen, Settings::Hold::Locked}) {
        if (Settings::holdEnabled(kind))
            m_enabled << kind;
    }
    // Every source is pushed again, so a settings change takes effect at once: unticking
    // Microphone during a call releases its hold.
    for (const Source &source : std::as_const(m_sources))
        tellCountDown(source);
}

void HoldMonitor::sourceChanged(const Source &source)
{
    if (source.kind == Settings::Hold::Locked) {
        const QDateTime now = m_countDown->now();
        if (source.source->isActive()) {
            m_lockedSince = now;
        } else if (m_lockedSince.isValid()) {
            // A setting of 0 or less turns the restart off. With 10 minutes, a lock from 09:00 to
            // 09:12 gives 720 s, which is at least 600, so the count-down restarts. The qint64
            // keeps minutes times 60 from overflowing int.
            const int minutes = Settings::restartAfterAwayMinutes();
            if (minutes > 0 && m_countDown->isRunning()
                && m_lockedSince.secsTo(now) >= qint64(minutes) * 60)
                m_countDown->restartFromIntervals();
            // The time is cleared so that a second unlock without a new lock does nothing.
            m_lockedSince = {};
        }
    }
    tellCountDown(source);
}

void HoldMonitor::tellCountDown(const Source &source)
{
    // An unavailable watcher never holds, even when it reports itself active.
    const bool on = m_enabled.contains(source.kind) && source.source->isAvailable()
                    && source.source->isActive();
    if (source.kind == Settings::Hold::Locked)
        m_countDown->setPaused(reasonText(source.kind), on);
    else
        m_countDown->setHold(reasonText(source.kind), on);
}
