#include "app/whenfirstshown.h"
#include "testmain.h"

#include <QWidget>
#include <QWindow>

namespace {

// Keeps the window system's word that a window is on screen from reaching
// it: a window on a workspace nobody looks at.
struct ExposeSwallower : QObject
{
    ExposeSwallower() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return event->type() == QEvent::Expose && qobject_cast<QWindow *>(watched);
    }
};

} // namespace

// What the window does not need to show waits until it is on screen, and
// no longer than a moment when it never gets there.
class TestWhenFirstShown : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceAfterTheWindowIsOnScreen()
    {
        QWidget window;
        int runs = 0;
        bool exposedWhenRun = false;
        new WhenFirstShown(&window, [&] {
            ++runs;
            exposedWhenRun = window.windowHandle()->isExposed();
        });
        // Made, not shown: nothing runs.
        QTest::qWait(2 * WhenFirstShown::LatestAfterShowMs);
        QCOMPARE(runs, 0);

        window.show();
        QTRY_COMPARE(runs, 1);
        QVERIFY(exposedWhenRun);
        // Shown again, or after the moment has passed: not again.
        window.hide();
        window.show();
        QTest::qWait(2 * WhenFirstShown::LatestAfterShowMs);
        QCOMPARE(runs, 1);
    }

    void aWindowNeverPutOnScreenGetsItAMomentAfterShowing()
    {
        const ExposeSwallower offScreen;
        QWidget window;
        int runs = 0;
        new WhenFirstShown(&window, [&] { ++runs; });
        window.show();
        QTest::qWait(WhenFirstShown::LatestAfterShowMs / 2);
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
    }
};

PARLOWEN_TEST_MAIN(TestWhenFirstShown)
#include "tst_whenfirstshown.moc"
