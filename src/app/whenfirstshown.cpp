#include "app/whenfirstshown.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

WhenFirstShown::WhenFirstShown(QWidget *window, std::function<void()> work)
    : QObject(window)
    , m_window(window)
    , m_work(std::move(work))
{
    window->installEventFilter(this);
}

bool WhenFirstShown::eventFilter(QObject *watched, QEvent *event)
{
    // The native window exists once the widget shows; it is exposed when
    // the window system has put it on screen, and Qt paints it right then.
    if (watched == m_window && event->type() == QEvent::Show && m_window->windowHandle()) {
        m_window->windowHandle()->installEventFilter(this);
        QTimer::singleShot(LatestAfterShowMs, this, &WhenFirstShown::runSoon);
    }
    if (watched == m_window->windowHandle() && event->type() == QEvent::Expose
        && m_window->windowHandle()->isExposed())
        runSoon();
    return QObject::eventFilter(watched, event);
}

void WhenFirstShown::runSoon()
{
    if (m_queued)
        return;
    m_queued = true;
    // After the paint that the exposure brings.
    QMetaObject::invokeMethod(this, [this] {
        m_work();
        deleteLater();
    }, Qt::QueuedConnection);
}
