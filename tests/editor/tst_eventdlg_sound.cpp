/*
 * Checks the editor's play, record and stop as heard: initTestCase sets up EditorSound, whose disk
 * driver keeps every sample played in m_output and records m_input, 0.3 s of known samples, and
 * init clears the kept output before each test. Tests open the dialog on a new file or one of six
 * seconds of old content, record until a second shows, then stop, close, cancel or switch files,
 * and read the file back to see whether it holds the take or the old content. Tests that need no
 * sound input point SDL_DISKAUDIOFILEIN at a missing file and put it back afterwards.
 */
#include "editor/eventdlg.h"
#include "platform/commandids.h"
#include "schedule/timetext.h"
#include "editorcontrols.h"
#include "editorsound.h"
#include "modalanswer.h"
#include "testmain.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Reads a label when one has the name and otherwise a line edit, so one helper serves labelLength
// and the edits.
QString text(QWidget &dlg, const char *name)
{
    if (auto *label = dlg.findChild<QLabel *>(name))
        return label->text();
    return child(dlg, name)->text();
}

void click(QWidget &dlg, const char *name)
{
    QTest::mouseClick(child<QPushButton>(dlg, name), Qt::LeftButton);
}

// Which of Play, Record and Stop can be pressed.
QList<bool> buttons(QWidget &dlg)
{
    return {child<QPushButton>(dlg, "buttonPlay")->isEnabled(),
            child<QPushButton>(dlg, "buttonRecord")->isEnabled(),
            child<QPushButton>(dlg, "buttonStop")->isEnabled()};
}

// Idle lets Play and Record be pressed but not Stop; Busy is the reverse.
const QList<bool> Idle{true, true, false};
const QList<bool> Busy{false, false, true};

} // namespace

// The editor's preview and recording as heard: SDL's disk driver records a
// file of known samples and keeps every sample played.
class TestEventDlgSound : public QObject, protected EditorSound
{
    Q_OBJECT

    void openEditor(CEventDlg &dlg, const QString &wave, int countMode = 0)
    {
        dlg.setFields(NewEventFields(wave));
        // Set after setFields, so it replaces the mode NewEventFields gives.
        dlg.m_bCountMode = countMode;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // A failure here returns only from openEditor, which is why callers check
        // QTest::currentTestFailed afterwards.
        QTRY_VERIFY(!text(dlg, "labelLength").isEmpty());
    }

    // Records until the editor shows a second of the take.
    void recordASecond(CEventDlg &dlg)
    {
        click(dlg, "buttonRecord");
        QCOMPARE(buttons(dlg), Busy);
        // The wave was emptied: the length grows with the take.
        QTRY_COMPARE(text(dlg, "labelLength"), QStringLiteral("00:00:00"));
        // Polled for up to 15 s, as the recording has to run for a second to show it.
        QTRY_COMPARE_WITH_TIMEOUT(text(dlg, "labelCurrent"), QStringLiteral("00:00:01"), 15000);
        // Read without waiting once the position shows a second, as both grow with the take.
        QCOMPARE(text(dlg, "labelLength"), QStringLiteral("00:00:01"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(setUpSound());
    }

    void init()
    {
        // Cleared so sounding() compares only what this test played.
        m_output->clear();
    }

    void aStoppedTakeIsSaved_data()
    {
        QTest::addColumn<bool>("newFile");
        QTest::addColumn<int>("countMode");
        QTest::newRow("new file, by count") << true << 1;
        QTest::newRow("old content, by length") << false << 0;
    }

    void aStoppedTakeIsSaved()
    {
        QFETCH(bool, newFile);
        QFETCH(int, countMode);
        // New files are named by mode, new1.wav and new0.wav, so the rows do not share one.
        const QString file = newFile ? path(QStringLiteral("new%1.wav").arg(countMode)) : writeOld("old.wav");
        CEventDlg dlg;
        openEditor(dlg, file, countMode);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(text(dlg, "labelLength"), newFile ? QStringLiteral("00:00:00") : QStringLiteral("00:00:06"));

        recordASecond(dlg);
        if (QTest::currentTestFailed())
            return;
        click(dlg, "buttonStop");
        QCOMPARE(buttons(dlg), Idle);

        // Saved in the format for new waves, the input and nothing of the
        // old content: the silence after it is where the input ran out.
        const std::optional<WaveData> take = WaveFile::Read(file);
        QVERIFY(take);
        QCOMPARE(take->sampleRate, 22050);
        QCOMPARE(take->channels, 1);
        QCOMPARE(take->format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        // At least a second at 22,050 Hz, though the input holds only 0.3 s.
        QVERIFY(take->frames() >= 22050);
        QVERIFY(DiskAudioCapture::withoutSilence(take->samples) == m_input);
        const quint32 lengthMs = quint32(take->duration().count());
        QCOMPARE(text(dlg, "labelLength"), FormatMillisecondsText(lengthMs));
        QCOMPARE(text(dlg, "labelCurrent"), FormatMillisecondsText(lengthMs));

        // The value that was not entered follows the take's length.
        if (countMode) {
            // By count the length is 50 plays of the take, shown one second longer: for lengthMs
            // 1000, s = 50, minutes 0 and seconds 51.
            const quint32 s = 50 * lengthMs / 1000;
            QCOMPARE(text(dlg, "editRepCount"), QStringLiteral("50"));
            QCOMPARE(text(dlg, "editRepMin"), QString::number(s % 3600 / 60));
            QCOMPARE(text(dlg, "editRepSec"), QString::number(s % 60 + 1));
        } else {
            // By length five minutes are divided by the take: for lengthMs 1200 the count is 250.
            QCOMPARE(text(dlg, "editRepCount"), QString::number(300000 / lengthMs));
            QCOMPARE(text(dlg, "editRepMin"), QStringLiteral("5"));
        }
        click(dlg, "buttonOk");
        QCOMPARE(dlg.result(), int(IdOk));
    }

    void playingToTheEndSavesAndStops()
    {
        const QString file = path("short.wav");
        // Half a second: 11,025 frames.
        const WaveData wave = AudibleWave(22050, 1, 22050 / 2);
        QVERIFY(WaveFile::Write(file, wave));
        CEventDlg dlg;
        openEditor(dlg, file);
        click(dlg, "buttonPlay");
        QCOMPARE(buttons(dlg), Busy);
        // Gone while it plays: the stop at the end writes it once more.
        QVERIFY(QFile::remove(file));
        QTRY_COMPARE_WITH_TIMEOUT(buttons(dlg), Idle, 10000);
        const std::optional<WaveData> saved = WaveFile::Read(file);
        QVERIFY(saved);
        QVERIFY(saved->samples == wave.samples);
        // Polled because the kept output may trail the buttons.
        QTRY_VERIFY(m_output->sounding() == wave.samples);
        // Playing to the end puts the position back to zero.
        QCOMPARE(text(dlg, "labelCurrent"), QStringLiteral("00:00:00"));
        click(dlg, "buttonCancel");
    }

    // Without a sound input, Record can only say so: the wave, the file that
    // Stop or closing the window saves and the buttons stay as they were.
    void aRecordThatCannotStartKeepsTheWave_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("then Stop") << false;
        QTest::newRow("then closing the window") << true;
    }

    void aRecordThatCannotStartKeepsTheWave()
    {
        QFETCH(bool, close);
        // Named by the row, kept0.wav or kept1.wav, so each row starts from fresh old content.
        const QString file = writeOld(QStringLiteral("kept%1.wav").arg(close));
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();

        const QByteArray input = qgetenv("SDL_DISKAUDIOFILEIN");
        // A missing input file means no sound input can be opened; the old value is saved to be
        // put back.
        qputenv("SDL_DISKAUDIOFILEIN", path("no-such-input.raw").toLocal8Bit());
        CEventDlg dlg;
        openEditor(dlg, file);
        QString box;
        {
            // Armed before the click, as the failure is reported in a modal box.
            ModalAnswer answer = ModalAnswer::messageBox(QMessageBox::Ok, &box);
            click(dlg, "buttonRecord");
            QTRY_VERIFY(answer.seen());
        }
        // Put back right after the box, so later tests can record again.
        qputenv("SDL_DISKAUDIOFILEIN", input);
        QCOMPARE(box, QStringLiteral("Nothing can be recorded: no sound input (microphone) is available."));
        QCOMPARE(buttons(dlg), Idle);
        QCOMPARE(text(dlg, "labelLength"), QStringLiteral("00:00:06"));
        if (close)
            dlg.close();
        else
            click(dlg, "buttonStop");

        // Stop and closing both save, yet the file's bytes are as before.
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), before);
    }

    // A file that does not exist yet is made as an empty wave directly: the
    // sound input is not asked for, so its absence is no matter.
    void aMissingFileIsMadeWithoutTheInput()
    {
        const QString file = path(QStringLiteral("made.wav"));
        const QByteArray input = qgetenv("SDL_DISKAUDIOFILEIN");
        qputenv("SDL_DISKAUDIOFILEIN", path("no-such-input.raw").toLocal8Bit());
        CEventDlg dlg;
        dlg.setFields(NewEventFields(file));
        dlg.show();
        {
            // The wave is opened once the editor is up; no box may follow.
            QString seen;
            // Only the text is kept; no caption is asked for.
            ModalAnswer box = ModalAnswer::messageBox(QMessageBox::Ok, &seen, nullptr);
            QTRY_VERIFY(!text(dlg, "labelLength").isEmpty());
            // A short extra wait gives a late box the chance to appear before checking none did.
            QTest::qWait(100);
            QVERIFY2(!box.seen(), qPrintable(seen));
        }
        qputenv("SDL_DISKAUDIOFILEIN", input);
        const std::optional<WaveData> made = WaveFile::Read(file);
        QVERIFY(made);
        // Made with no frames at all.
        QCOMPARE(made->frames(), 0);
        QCOMPARE(text(dlg, "labelLength"), QStringLiteral("00:00:00"));
        click(dlg, "buttonCancel");
    }

    void endingWhileRecording_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Cancel drops the take") << "cancel" << false;
        QTest::newRow("OK drops the take") << "ok" << false;
        QTest::newRow("another file drops the take") << "file" << false;
        QTest::newRow("closing the window saves it") << "close" << true;
    }

    void endingWhileRecording()
    {
        QFETCH(QString, how);
        QFETCH(bool, saved);
        const QString file = writeOld(QStringLiteral("%1.wav").arg(how));
        const QString other = path("other.wav");
        // Two seconds, so switching to it shows 00:00:02.
        QVERIFY(WaveFile::Write(other, AudibleWave(22050, 1, 22050 * 2)));
        CEventDlg dlg;
        openEditor(dlg, file);
        recordASecond(dlg);
        if (QTest::currentTestFailed())
            return;

        if (how == "cancel") {
            click(dlg, "buttonCancel");
        } else if (how == "ok") {
            click(dlg, "buttonOk");
        } else if (how == "close") {
            dlg.close();
        } else {
            ModalAnswer answer([&](QWidget *w) {
                auto *files = static_cast<QFileDialog *>(w);
                files->setDirectory(m_dir.path());
                auto *name = files->findChild<QLineEdit *>("fileNameEdit");
                name->selectAll();
                // The file exists, so it is opened as it is.
                QTest::keyClicks(name, "other.wav");
                QTest::keyClick(name, Qt::Key_Return);
            });
            click(dlg, "buttonOpenNew");
            QVERIFY(answer.seen());
            QCOMPARE(text(dlg, "labelLength"), QStringLiteral("00:00:02"));
            QCOMPARE(buttons(dlg), Idle);
        }
        // Only switching files leaves the dialog open.
        QCOMPARE(dlg.isVisible(), how == "file");

        const std::optional<WaveData> after = WaveFile::Read(file);
        QVERIFY(after);
        // Closing the window saves the take, shown by the input with the silence removed; every
        // other ending leaves the old samples exactly.
        if (saved)
            QVERIFY(DiskAudioCapture::withoutSilence(after->samples) == m_input);
        else
            QVERIFY(after->samples == m_old.samples);
    }
};

PARLOWEN_TEST_MAIN(TestEventDlgSound)
#include "tst_eventdlg_sound.moc"
