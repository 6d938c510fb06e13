#include "editor/speechmaker.h"
#include "testmain.h"
#include "testwaves.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

const SpeechFile::Speech Short{QStringLiteral("The kettle has boiled."), QStringLiteral("gmw/en")};

// Long enough that a synthesis is still running when it is given up.
SpeechFile::Speech longSpeech()
{
    QString text;
    while (text.size() < SpeechFile::MaxTextLength)
        text += QStringLiteral("This reminder goes on and on. ");
    return {text.left(SpeechFile::MaxTextLength), QStringLiteral("gmw/en")};
}

// What each signal told, in order, as one list of texts.
class Reports : public QObject
{
public:
    explicit Reports(SpeechMaker &maker)
    {
        connect(&maker, &SpeechMaker::runningChanged, this,
                [this](bool running) { list << (running ? "running" : "done"); });
        connect(&maker, &SpeechMaker::made, this, [this](const QString &path) { list << "made " + path; });
        connect(&maker, &SpeechMaker::failed, this, [this](const QString &error) { list << "failed " + error; });
    }

    QStringList list;
};

} // namespace

// The editor's speech maker with the real synthesiser, in a folder of its own.
class TestSpeechMaker : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    QStringList files() const { return QDir(m_dir->path()).entryList(QDir::Files, QDir::Name); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Off this thread, into a file named for the event that names no other
    // file; then again into the same file, which this maker made, and no
    // other maker's.
    void speaksIntoItsOwnFile()
    {
        // Someone else's file: it is not replaced.
        QVERIFY(WaveFile::Write(path("Tea time.wav"), AudibleWave(8000, 1, 800)));
        SpeechMaker maker;
        Reports reports(maker);
        maker.start(m_dir->path(), "Tea time", Short, 175);
        // Running until the answer comes back through this thread's loop.
        QVERIFY(maker.isRunning());
        QCOMPARE(reports.list, QStringList{"running"});
        const QString own = path("Tea time-2.wav");
        QTRY_COMPARE(reports.list, (QStringList{"running", "done", "made " + own}));
        QVERIFY(!maker.isRunning());
        QCOMPARE(maker.spokenFile(), own);
        QCOMPARE(SpeechFile::Read(own)->text, Short.text);
        QVERIFY(WaveFile::Read(own)->frames() > 0);

        const SpeechFile::Speech again{QStringLiteral("Come and get it."), QStringLiteral("gmw/en-US")};
        reports.list.clear();
        maker.start(m_dir->path(), "Tea time", again, 200);
        QTRY_COMPARE(reports.list, (QStringList{"running", "done", "made " + own}));
        QCOMPARE(SpeechFile::Read(own)->voice, again.voice);
        QCOMPARE(WaveFile::Read(path("Tea time.wav"))->frames(), 800);

        SpeechMaker another;
        QSignalSpy made(&another, &SpeechMaker::made);
        another.start(m_dir->path(), "Tea time", Short, 175);
        QTRY_COMPARE(made.size(), 1);
        QCOMPARE(made.first().first().toString(), path("Tea time-3.wav"));
    }

    void aFileThatCannotBeWrittenSaysWhy()
    {
        SpeechMaker maker;
        Reports reports(maker);
        maker.start(path("no/such/folder"), "Lunch", Short, 175);
        QTRY_COMPARE(reports.list.size(), 3);
        QCOMPARE(reports.list.mid(0, 2), (QStringList{"running", "done"}));
        QVERIFY2(reports.list.last().startsWith("failed ") && reports.list.last().size() > 10,
                 qPrintable(reports.list.last()));
        QVERIFY(maker.spokenFile().isEmpty());
        QVERIFY(!maker.isRunning());
    }

    // Once given up, a synthesis is never heard of again: not while it
    // speaks, not with its answer already on its way, not from a maker
    // that is gone.
    void givingUpIsFinal_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QStringList>("written");
        const QStringList runningThenDone{"running", "done"};
        QTest::newRow("while speaking") << "speaking" << runningThenDone << QStringList{};
        QTest::newRow("with the answer on its way") << "answered" << runningThenDone << QStringList{"Lunch.wav"};
        QTest::newRow("by going") << "destroyed" << QStringList{"running"} << QStringList{};
    }

    void givingUpIsFinal()
    {
        QFETCH(QString, when);
        QFETCH(QStringList, told);
        QFETCH(QStringList, written);
        auto maker = std::make_unique<SpeechMaker>();
        Reports reports(*maker);
        const QString file = path("Lunch.wav");
        maker->start(m_dir->path(), "Lunch", when == "answered" ? Short : longSpeech(), 175);
        if (when == "answered") {
            // The worker writes the file and hands its answer to this
            // thread, which is not listening yet.
            QElapsedTimer waited;
            waited.start();
            while (!QFile::exists(file) && waited.elapsed() < 10000)
                QThread::msleep(10);
            QVERIFY(QFile::exists(file));
            QThread::msleep(200);
        }
        QElapsedTimer clock;
        clock.start();
        if (when == "destroyed")
            maker.reset();
        else
            maker->cancel();
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(100);
        QCOMPARE(reports.list, told);
        if (maker) {
            QVERIFY(!maker->isRunning());
            QVERIFY(maker->spokenFile().isEmpty());
        }
        QCOMPARE(files(), written);
    }
};

PARLOWEN_TEST_MAIN(TestSpeechMaker)
#include "tst_speechmaker.moc"
