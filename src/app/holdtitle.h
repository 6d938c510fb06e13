#pragma once

#include <QObject>
#include <QString>

class CountDownController;
class ScheduleDocument;
class QWidget;

// Adds to the main window's title what holds the running schedule back, for
// as long as it does: "Quenta Parlowen (week.sked) — holding (microphone in
// use)". The title is the schedule's as the document names it.
class HoldTitle : public QObject
{
    Q_OBJECT

public:
    // After the window's own title has been set up.
    HoldTitle(QWidget *window, const ScheduleDocument *document,
              const CountDownController *countDown);

    // What is added to the title now; empty while nothing holds.
    QString note() const;

private:
    void show();

    QWidget *m_window;
    const ScheduleDocument *m_document;
    const CountDownController *m_countDown;
    QString m_initialTitle;
};
