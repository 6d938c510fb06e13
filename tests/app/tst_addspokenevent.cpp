/*
 * Checks that adding an event whose wave is spoken from text in the editor inserts a row naming
 * the spoken file, with the repetitions worked out from that file's length. A six-second wave is
 * remembered as the last file, so the editor opens with one proposed. The ModalAnswer then types a
 * name and the speech text, presses Speak, waits until the file field names the spoken file and
 * confirms with OK.
 */
#include "app/schedulerdlg.h"
#include "editor/eventdlg.h"
#include "platform/commandids.h"
#include "platform/settings.h"
#include "schedule/eventtable.h"
#include "sound/wavefile.h"
#include "speech/speechfile.h"
#include "mainwindowcontrols.h"
#include "modalanswer.h"
#include "testmain.h"
#include "testwaves.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

// Add with the editor's Speak: the row the main window inserts names the
// spoken file and shows the repetitions derived from its length. Real
// synthesis.
class TestAddSpokenEvent : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void addWithSpeechPutsTheFileInTheRow()
    {
        // Six seconds, not spoken from text.
        const QString oldWave = m_dir.filePath("old.wav");
        QVERIFY(WaveFile::Write(oldWave, AudibleWave(22050, 1, 22050 * 6)));
        QVERIFY(Settings::setLastWaveFile(oldWave));
        CSchedulerDlg window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString spoken = SpeechFile::Directory() + "Lunch.wav";
        ModalAnswer editor([&](QWidget *w) {
            auto *dlg = qobject_cast<CEventDlg *>(w);
            if (!dlg) {
                // Any other modal dialog is rejected so it cannot block the test; only the event
                // editor is answered.
                static_cast<QDialog *>(w)->reject();
                return;
            }
            auto *length = dlg->findChild<QLabel *>("labelLength");
            auto *waveFile = dlg->findChild<QLineEdit *>("editWaveFile");
            QVERIFY(length && waveFile);
            // Retries until the length label is filled, which the test takes as the remembered
            // wave having been opened, before anything is typed.
            QTRY_VERIFY(!length->text().isEmpty());
            auto *name = dlg->findChild<QLineEdit *>("editEventName");
            name->selectAll();
            QTest::keyClicks(name, "Lunch");
            auto *speech = dlg->findChild<QLineEdit *>("editSpeechText");
            speech->selectAll();
            QTest::keyClicks(speech, "Lunch is ready.");
            QTest::mouseClick(dlg->findChild<QPushButton *>("buttonSpeak"), Qt::LeftButton);
            // Synthesis finishes after the click returns, so this retries until the file field
            // holds the expected path in the speech folder.
            QTRY_COMPARE(waveFile->text(), spoken);
            QTest::mouseClick(dlg->findChild<QPushButton *>("buttonOk"), Qt::LeftButton);
        });
        QAction *add = MenuItem(window, CommandId::EventAdd);
        QVERIFY(add);
        add->trigger();
        QVERIFY(editor.seen());

        const EventTable &table = *window.eventTable();
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(table.text(0, EventTable::EventName), QStringLiteral("Lunch"));
        QCOMPARE(table.text(0, EventTable::WaveFile), spoken);
        const std::optional<WaveData> wave = WaveFile::Read(spoken);
        QVERIFY(wave);
        // Repetitions are whole plays, by integer division: a spoken file of 1600 ms would give
        // 300000 / 1600 = 187.
        const quint32 ms = quint32(wave->duration().count());
        // By length: five minutes of plays of the spoken file.
        QCOMPARE(table.text(0, EventTable::Repetition), QString::number(300000 / ms));
        QCOMPARE(table.text(0, EventTable::Length), QStringLiteral("00:05:00*"));
        QCOMPARE(window.isModified(), 1);
    }
};

PARLOWEN_TEST_MAIN(TestAddSpokenEvent)
#include "tst_addspokenevent.moc"
