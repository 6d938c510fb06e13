#pragma once

#include <QObject>

class CountDownController;
class QCheckBox;
class QDateTimeEdit;
class QLineEdit;

// The main window's controls that tell the count-down how to run: the pause
// between plays and the play window (a tick box and two time pickers). The
// count-down reads what they show from the first value on, and the pickers
// follow the count-down's day, since they show a time of day standing for
// that of the tick's day.
class CountDownPanel : public QObject
{
    Q_OBJECT

public:
    CountDownPanel(CountDownController *countDown, QLineEdit *pause, QCheckBox *playBetween,
                   QDateTimeEdit *from, QDateTimeEdit *to, QObject *parent = nullptr);

    // Both ends of the play window at today's date and the present time;
    // only the hours and minutes are edited.
    void startPickersNow();

private:
    void playWindowChanged();
    void showPlayDay(QDate day);

    CountDownController *m_countDown;
    QCheckBox *m_playBetween;
    QDateTimeEdit *m_from;
    QDateTimeEdit *m_to;
};
