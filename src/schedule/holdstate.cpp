/*
 * Keeps the hold and pause reasons as lists in the order they began, and the moment the last hold
 * ended, from which mayFireAt works out the grace.
 */
#include "schedule/holdstate.h"

namespace {

bool setReason(QStringList &reasons, const QString &reason, bool on)
{
    if (on == reasons.contains(reason))
        return false;
    if (on)
        reasons.append(reason);
    else
        reasons.removeAll(reason);
    return true;
}

} // namespace

bool HoldState::setHold(const QString &reason, bool on, const QDateTime &now)
{
    if (!setReason(m_holds, reason, on))
        return false;
    // Only the end of the last hold stamps the time.
    if (!isHolding())
        m_lastHoldEnded = now;
    return true;
}

bool HoldState::setPause(const QString &reason, bool on)
{
    return setReason(m_pauses, reason, on);
}

bool HoldState::mayFireAt(const QDateTime &now) const
{
    if (isHolding())
        return false;
    if (!m_lastHoldEnded.isValid())
        return true;
    const qint64 since = m_lastHoldEnded.secsTo(now);
    // With the last hold ended at 10:00:00, a time of 10:00:03 gives 3 and waits, 10:00:05 fires,
    // and 09:59:00 gives -60 and fires.
    return since >= GraceSeconds || since < 0;
}
