#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a piece of work once, right after a window has first been put on
// screen and painted. What the window does not need in order to show (the
// desktop's services, the watchers of the sound server) is left until then,
// so that the window shows sooner. A window shown where nobody sees it (on
// another workspace) may not be put on screen for a long time: the work
// then runs a moment after the window was shown all the same.
class WhenFirstShown : public QObject
{
    Q_OBJECT

public:
    static constexpr int LatestAfterShowMs = 250;

    // Owned by `window`; goes once the work has run.
    WhenFirstShown(QWidget *window, std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runSoon();

    QWidget *m_window;
    std::function<void()> m_work;
    bool m_queued = false;
};
