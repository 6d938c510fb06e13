#include "app/schedulerdlg.h"
#include "platform/programdirectory.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

namespace {

// Whether a shared library whose file name starts with `name` is mapped into
// this process.
bool isMapped(const QString &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray needle = '/' + name.toLocal8Bit();
    return maps.readAll().contains(needle);
}

const QStringList OnDemandLibraries{QStringLiteral("libSDL2-2.0.so"), QStringLiteral("libsndfile.so"),
                                    QStringLiteral("libespeak-ng.so"), QStringLiteral("libpulse.so")};

// Notes which of the libraries are mapped when a window first shows.
class MappedAtFirstExpose : public QObject
{
public:
    MappedAtFirstExpose() { qApp->installEventFilter(this); }
    bool seen = false;
    QStringList mapped;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (!seen && event->type() == QEvent::Expose && window && window->isExposed()) {
            seen = true;
            for (const QString &library : OnDemandLibraries) {
                if (isMapped(library))
                    mapped.append(library);
            }
        }
        return false;
    }
};

} // namespace

// Sound, speech and the sound server's library are opened when something
// first needs them (each of them brings the others' dependencies: SDL and
// espeak-ng bring libpulse, libpulse brings libsndfile), and the main window
// needs none of them to show.
class TestLibraryLoading : public QObject
{
    Q_OBJECT

    QTemporaryDir m_program;

private slots:
    void initTestCase()
    {
        QVERIFY(m_program.isValid());
        SetProgramDirectoryForTesting(m_program.path());
        for (const QString &library : OnDemandLibraries)
            QVERIFY2(!isMapped(library), qPrintable(library + QStringLiteral(" is linked")));
    }

    void theMainWindowShowsWithoutThem()
    {
        MappedAtFirstExpose firstExpose;
        CSchedulerDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(firstExpose.seen);
        QVERIFY2(firstExpose.mapped.isEmpty(), qPrintable(firstExpose.mapped.join(u' ')));
        // Once the window is up, the watchers of what holds reminders back
        // come, and the microphone's brings the sound server's library.
        QTRY_VERIFY(isMapped(QStringLiteral("libpulse.so")));
    }
};

PARLOWEN_TEST_MAIN(TestLibraryLoading)
#include "tst_libraryloading.moc"
