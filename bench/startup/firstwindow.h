#pragma once

// Ends the process as soon as the first top-level window is on screen with
// its contents drawn, so that the time from the process's start to that
// moment can be measured from outside, together with the peak memory it took
// to get there.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWindow>

#include <unistd.h>

class ExitOnFirstWindow : public QObject
{
public:
    ExitOnFirstWindow() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Expose is sent to the native window when it first shows on screen;
        // the window paints its contents while handling it. The window is
        // seen once that first frame is drawn, so the process ends right
        // after the event, not before it.
        if (event->type() == QEvent::Expose && !m_exposed) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isExposed()) {
                m_exposed = true;
                QMetaObject::invokeMethod(this, [] { _exit(0); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    bool m_exposed = false;
};
