/*
 * Keeps the main window's title in step with the schedule's hold state. The title is the
 * document's, or the window's title from construction when the document's is empty, followed by a
 * dash and a note while the count-down is holding or paused. show rebuilds the title whenever the
 * title, the holds or the running state change.
 */
#include "app/holdtitle.h"

#include "files/scheduledocument.h"
#include "schedule/countdowncontroller.h"

#include <QWidget>

HoldTitle::HoldTitle(QWidget *window, const ScheduleDocument *document,
                     const CountDownController *countDown)
    : QObject(window)
    , m_window(window)
    , m_document(document)
    , m_countDown(countDown)
    , m_initialTitle(window->windowTitle())
{
    // Connected after the window's own handling of a new title, so the note
    // goes on whatever the document names.
    connect(document, &ScheduleDocument::titleChanged, this, &HoldTitle::show);
    // Holds and running state both change the note, so either one rebuilds the title.
    connect(countDown, &CountDownController::holdsChanged, this, &HoldTitle::show);
    connect(countDown, &CountDownController::runningChanged, this, &HoldTitle::show);
}

QString HoldTitle::note() const
{
    ScheduleStatus status;
    m_countDown->describeHolds(status);
    switch (status.state) {
    case ScheduleStatus::State::Holding:
        return QStringLiteral("holding (%1)").arg(status.reason);
    case ScheduleStatus::State::Paused:
        return QStringLiteral("paused (%1)").arg(status.reason);
    default:
        return {};
    }
}

void HoldTitle::show()
{
    // For example, with an empty document title and a Holding state, the window shows the initial
    // title, " — ", then "holding (" with the reason and ")".
    const QString title = m_document->title().isEmpty() ? m_initialTitle : m_document->title();
    const QString note = this->note();
    m_window->setWindowTitle(note.isEmpty() ? title : title + QStringLiteral(" \u2014 ") + note);
}
