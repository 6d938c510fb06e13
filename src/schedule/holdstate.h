#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What holds the count-down back besides the play window, and since when.
// A hold (a call, a presentation) lets the count-down go on but keeps the
// events that come due waiting; a pause (the screen locked) stands the whole
// count-down still. Each has its reasons, in the order they began, so that
// the user is told the oldest one. The time is handed in, so that the
// grace after a hold is a matter of arithmetic.
class HoldState
{
public:
    // The waiting events fire only once every hold has been off this long:
    // a call that drops for a moment is not the end of it.
    static constexpr qint64 GraceSeconds = 5;

    // True when it changed anything.
    bool setHold(const QString &reason, bool on, const QDateTime &now);
    bool setPause(const QString &reason, bool on);

    bool isHolding() const { return !m_holds.isEmpty(); }
    bool isPaused() const { return !m_pauses.isEmpty(); }
    // The oldest reason, or empty.
    QString holdReason() const { return m_holds.value(0); }
    QString pauseReason() const { return m_pauses.value(0); }

    // Whether an event that is due may fire at `now`: no hold is on, and
    // the last one ended at least GraceSeconds ago. A clock set back before
    // that end does not keep the events waiting.
    bool mayFireAt(const QDateTime &now) const;

private:
    QStringList m_holds;
    QStringList m_pauses;
    QDateTime m_lastHoldEnded;
};
