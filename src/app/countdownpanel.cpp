/*
 * Wires the pause field and play-window controls to the count-down: typed pause text goes straight
 * to the controller, any change of the tick box or a picker resends the whole window, and the
 * controller's change of day moves both pickers to that day.
 */
#include "app/countdownpanel.h"

#include "platform/datavalidation.h"
#include "schedule/countdowncontroller.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>

CountDownPanel::CountDownPanel(CountDownController *countDown, QLineEdit *pause,
                               QCheckBox *playBetween, QDateTimeEdit *from, QDateTimeEdit *to,
                               QObject *parent)
    : QObject(parent)
    , m_countDown(countDown)
    , m_playBetween(playBetween)
    , m_from(from)
    , m_to(to)
{
    AcceptDigitsOnly(pause);
    connect(pause, &QLineEdit::textChanged, countDown, &CountDownController::setPauseText);
    connect(playBetween, &QCheckBox::toggled, this, &CountDownPanel::playWindowChanged);
    connect(from, &QDateTimeEdit::dateTimeChanged, this, &CountDownPanel::playWindowChanged);
    connect(to, &QDateTimeEdit::dateTimeChanged, this, &CountDownPanel::playWindowChanged);
    // Moving the pickers to a new day fires dateTimeChanged, so playWindowChanged runs once per
    // picker, resending the same times.
    connect(countDown, &CountDownController::playDayChanged, this, &CountDownPanel::showPlayDay);
}

void CountDownPanel::startPickersNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Both pickers get the same instant and open with the hour section current.
    for (QDateTimeEdit *picker : {m_from, m_to}) {
        picker->setDateTime(now);
        picker->setCurrentSection(QDateTimeEdit::HourSection);
    }
}

void CountDownPanel::playWindowChanged()
{
    // Only the times are passed; the date the pickers hold is left out.
    m_countDown->setPlayWindow(m_playBetween->isChecked(), m_from->time(), m_to->time());
}

void CountDownPanel::showPlayDay(QDate day)
{
    // (setDate() would first pin a time-only picker to the new day's
    // midnight, losing the time.)
    for (QDateTimeEdit *picker : {m_from, m_to})
        picker->setDateTime(QDateTime(day, picker->time()));
}
