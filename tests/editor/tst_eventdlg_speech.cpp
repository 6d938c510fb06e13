/*
 * Tests the event editor's Speak button end to end, with real synthesis. Text typed into a
 * CEventDlg is synthesised while the GUI thread keeps running, into a wave file in the speech
 * directory. The dialog then switches to that file, shows its length and repetition count,
 * remembers the voice, rate and file in settings, and plays the file into a DiskAudioCapture.
 * Every test opens its dialog through openEditor, and init first deletes the settings file, the
 * captured samples and all speech files. That way each test starts from default voices, rates and
 * file names.
 */
#include "editor/eventdlg.h"
#include "editor/eventfields.h"
#include "platform/commandids.h"
#include "platform/settings.h"
#include "schedule/timetext.h"
#include "sound/wavefile.h"
#include "speech/speechfile.h"
#include "speech/speechsynthesizer.h"
#include "diskaudiocapture.h"
#include "editorcontrols.h"
#include "modalanswer.h"
#include "testmain.h"
#include "testwaves.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

namespace {

// A QLabel of that name is preferred; otherwise the generic child helper's text is used, so one
// call reads labels and edit fields alike by object name.
QString text(QWidget &dlg, const char *name)
{
    if (auto *label = dlg.findChild<QLabel *>(name))
        return label->text();
    return child(dlg, name)->text();
}

QPushButton *speakButton(QWidget &dlg)
{
    return child<QPushButton>(dlg, "buttonSpeak");
}

QStringList speechFiles()
{
    // Only file names, sorted by name, so tests can compare against a fixed list; callers join
    // them to SpeechFile::Directory() directly.
    return QDir(SpeechFile::Directory()).entryList(QDir::Files, QDir::Name);
}

} // namespace

// The editor's Speak: typed text becomes the event's wave, heard at once.
// Real synthesis; SDL's disk driver keeps what is played.
class TestEventDlgSpeech : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created once for all tests; init clears what it captured, so each test compares only its own
    // playback.
    std::unique_ptr<DiskAudioCapture> m_output;
    QString m_oldWave; // six seconds, not spoken from text

    void openEditor(CEventDlg &dlg, const EventFields &fields)
    {
        dlg.setFields(fields);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Waiting until the length label has text means the wave's length, and the repetition
        // count derived from it, are shown before a test compares them.
        QTRY_VERIFY(!text(dlg, "labelLength").isEmpty());
    }

    void typeSpeech(CEventDlg &dlg, const QString &speech)
    {
        auto *edit = child(dlg, "editSpeechText");
        // Selecting first makes the typed keys replace the old text instead of being appended to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, speech);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_output = std::make_unique<DiskAudioCapture>();
        QVERIFY(m_output->isValid());
        m_oldWave = m_dir.filePath("old.wav");
        // 22050 frames a second for 22050 × 6 frames gives six seconds, which shows as 00:00:06
        // and fits 50 times into the default five minutes.
        QVERIFY(WaveFile::Write(m_oldWave, AudibleWave(22050, 1, 22050 * 6)));
    }

    void init()
    {
        // No voice, speed or file remembered from the test before.
        QFile::remove(Settings::filePath());
        m_output->clear();
        // Each removal must succeed, so later isEmpty checks on the directory start from nothing.
        for (const QString &name : speechFiles())
            QVERIFY(QFile::remove(SpeechFile::Directory() + name));
    }

    // First: the synthesiser has not started yet, so it looks for its data
    // where it is told and finds none.
    void withoutVoiceDataTheReasonIsShown()
    {
        QTemporaryDir noVoices;
        // Set before the dialog is built, so the synthesiser's first start reads its voice data
        // from this empty folder.
        qputenv("ESPEAK_DATA_PATH", noVoices.path().toLocal8Bit());
        CEventDlg dlg;
        openEditor(dlg, NewEventFields(m_oldWave));
        // With no data, no voice can be listed.
        QCOMPARE(child<QComboBox>(dlg, "comboVoice")->count(), 0);
        typeSpeech(dlg, "Hello.");

        QString message, caption;
        // Prepared before the click because the warning is modal; it records the message text and
        // caption and answers Ok.
        ModalAnswer answer = ModalAnswer::messageBox(QMessageBox::Ok, &message, &caption);
        QTest::mouseClick(speakButton(dlg), Qt::LeftButton);
        QTRY_VERIFY(answer.seen());
        // Unset before any comparison, because a failing QCOMPARE returns at once and would leave
        // the variable set for later tests.
        qunsetenv("ESPEAK_DATA_PATH");
        QCOMPARE(caption, QStringLiteral("Warning"));
        QVERIFY2(message.contains(noVoices.path()) && message.contains("No such file or directory"),
                 qPrintable(message));
        // Nothing written, nothing switched, and the editor still works.
        QVERIFY(speechFiles().isEmpty());
        QCOMPARE(text(dlg, "editWaveFile"), m_oldWave);
        QVERIFY(speakButton(dlg)->isEnabled());
        QTest::mouseClick(child<QPushButton>(dlg, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(IdOk));
    }

    void voiceFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("voice");
        QTest::newRow("the language's voice") << "de_DE" << "" << "gmw/de";
        QTest::newRow("language and territory") << "en_US" << "" << "gmw/en-US";
        // A locale with no voice of its own falls back to plain English.
        QTest::newRow("no voice for it: English") << "zu_ZA" << "" << "gmw/en";
        // A voice remembered in settings wins over the locale.
        QTest::newRow("the last voice used wins") << "de_DE" << "roa/fr" << "roa/fr";
    }

    void voiceFollowsTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, remembered);
        QFETCH(QString, voice);
        if (!remembered.isEmpty())
            QVERIFY(Settings::setSpeech(remembered, SpeechSynthesizer::DefaultRate));
        const QLocale before;
        // The default locale is changed only while the dialog opens, then restored, so the
        // remaining tests see the system locale.
        QLocale::setDefault(QLocale(locale));
        CEventDlg dlg;
        openEditor(dlg, NewEventFields(m_oldWave));
        QLocale::setDefault(before);
        QCOMPARE(child<QComboBox>(dlg, "comboVoice")->currentData().toString(), voice);
        // Every row expects 175 because no other rate is remembered in any row.
        QCOMPARE(child<QSpinBox>(dlg, "spinRate")->value(), 175);
        dlg.reject();
    }

    void emptyTextIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing") << "";
        QTest::newRow("blanks") << "   ";
    }

    void emptyTextIsRefused()
    {
        QFETCH(QString, typed);
        CEventDlg dlg;
        openEditor(dlg, NewEventFields(m_oldWave));
        typeSpeech(dlg, typed);
        QString message, caption;
        ModalAnswer answer = ModalAnswer::messageBox(QMessageBox::Ok, &message, &caption);
        QTest::mouseClick(speakButton(dlg), Qt::LeftButton);
        // A plain QVERIFY, not QTRY: the refusal is shown during the click itself, before any
        // synthesis starts.
        QVERIFY(answer.seen());
        QCOMPARE(message, QStringLiteral("Type the text to speak first."));
        QCOMPARE(caption, QStringLiteral("Warning"));
        QVERIFY(speechFiles().isEmpty());
        QCOMPARE(text(dlg, "editWaveFile"), m_oldWave);
        dlg.reject();
    }

    void speakSwitchesToTheNewFileAndPlaysIt()
    {
        // A file of this name is someone else's: it is not overwritten.
        const QString taken = SpeechFile::Directory() + "Tea time.wav";
        QVERIFY(WaveFile::Write(taken, AudibleWave(8000, 1, 800)));
        // The event name gives the file name; because the plain name is taken, "-2" is appended.
        const QString own = SpeechFile::Directory() + "Tea time-2.wav";

        CEventDlg dlg;
        openEditor(dlg, NewEventFields(m_oldWave));
        QCOMPARE(text(dlg, "labelLength"), QStringLiteral("00:00:06"));
        QCOMPARE(text(dlg, "editRepCount"), QStringLiteral("50")); // 5 min of a 6 s wave
        auto *name = child(dlg, "editEventName");
        name->selectAll();
        QTest::keyClicks(name, "Tea time");
        auto *voices = child<QComboBox>(dlg, "comboVoice");
        const int american = voices->findData("gmw/en-US");
        QVERIFY(american >= 0);
        voices->setCurrentIndex(american);
        child<QSpinBox>(dlg, "spinRate")->setValue(200);

        typeSpeech(dlg, "The kettle has boiled.");
        QTest::mouseClick(speakButton(dlg), Qt::LeftButton);
        // Off this thread: the click is back before the file is there.
        QVERIFY(!speakButton(dlg)->isEnabled());
        QTRY_COMPARE(text(dlg, "editWaveFile"), own);
        QVERIFY(speakButton(dlg)->isEnabled());
        const std::optional<WaveData> wave = WaveFile::Read(own);
        QVERIFY(wave);
        const quint32 ms = quint32(wave->duration().count());
        // More than half a second proves real speech was written, not an empty file.
        QVERIFY(ms > 500);
        QCOMPARE(text(dlg, "labelLength"), FormatMillisecondsText(ms));
        // The repetition count for the default five minutes is 300000 ms divided by the wave's
        // length, truncated: a 1500 ms wave gives 200.
        QCOMPARE(text(dlg, "editRepCount"), QString::number(300000 / ms));
        QCOMPARE(Settings::lastWaveFile({}), own);
        QCOMPARE(Settings::speechVoice(), QStringLiteral("gmw/en-US"));
        QCOMPARE(Settings::speechRate(), std::optional<int>(200));
        QCOMPARE(WaveFile::Read(taken)->frames(), 800);
        // Played once, as Play does.
        QTRY_VERIFY_WITH_TIMEOUT(m_output->sounding() == DiskAudioCapture::withoutSilence(wave->samples), 15000);
        QTRY_VERIFY(child<QPushButton>(dlg, "buttonPlay")->isEnabled());

        // A second Speak replaces the file this run made.
        typeSpeech(dlg, "The tea is ready now, come and get it.");
        QTest::mouseClick(speakButton(dlg), Qt::LeftButton);
        // QTRY again, because the second Speak also finishes asynchronously.
        QTRY_COMPARE(SpeechFile::Read(own)->text, QStringLiteral("The tea is ready now, come and get it."));
        QTRY_VERIFY(WaveFile::Read(own)->frames() > wave->frames());
        // Still two files: the second Speak rewrote "Tea time-2.wav" instead of making "-3".
        QCOMPARE(speechFiles(), (QStringList{"Tea time-2.wav", "Tea time.wav"}));
        QTRY_COMPARE(text(dlg, "labelLength"), FormatMillisecondsText(quint32(WaveFile::Read(own)->duration().count())));

        QTest::mouseClick(child<QPushButton>(dlg, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(IdOk));
        // Column 1 of the event's cells holds the wave file path.
        QCOMPARE(EventCells(dlg.fields())[1], own);

        // Modify shows the text and the voice again, and the speed last used.
        CEventDlg modify;
        EventFields fields = NewEventFields(own);
        fields.eventName = QStringLiteral("Tea time");
        // The combo box already exists before the fields are set, so it can be fetched before
        // openEditor.
        voices = child<QComboBox>(modify, "comboVoice");
        openEditor(modify, fields);
        // The text is read back from the speech file, since these fields carry only the name and
        // the wave path.
        QCOMPARE(text(modify, "editSpeechText"), QStringLiteral("The tea is ready now, come and get it."));
        QCOMPARE(voices->currentData().toString(), QStringLiteral("gmw/en-US"));
        QCOMPARE(child<QSpinBox>(modify, "spinRate")->value(), 200);
        // A new run may not replace the file the last one made.
        typeSpeech(modify, "Again.");
        QTest::mouseClick(speakButton(modify), Qt::LeftButton);
        // "-3" because "-2" belongs to the earlier dialog's run, which this one may not replace.
        QTRY_COMPARE(text(modify, "editWaveFile"), SpeechFile::Directory() + "Tea time-3.wav");
        modify.reject();
    }

    void endingDuringSynthesisStopsIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("close box") << "close box";
    }

    void endingDuringSynthesisStopsIt()
    {
        QFETCH(QString, how);
        QString longText;
        // 300 copies of a 30-character sentence give 9000 characters, cut to MaxTextLength, so the
        // synthesis is still running when the dialog is ended.
        for (int i = 0; i < 300; ++i)
            longText += QStringLiteral("This reminder goes on and on. ");
        const QString last = Settings::lastWaveFile({});
        CEventDlg dlg;
        openEditor(dlg, NewEventFields(m_oldWave));
        // setText rather than keyClicks, to avoid typing thousands of keys one by one.
        child(dlg, "editSpeechText")->setText(longText.left(int(SpeechFile::MaxTextLength)));
        QTest::mouseClick(speakButton(dlg), Qt::LeftButton);
        QVERIFY(!speakButton(dlg)->isEnabled());
        QElapsedTimer clock;
        clock.start();
        if (how == u"Cancel")
            QTest::mouseClick(child<QPushButton>(dlg, "buttonCancel"), Qt::LeftButton);
        else if (how == u"Escape")
            QTest::keyClick(child(dlg, "editSpeechText"), Qt::Key_Escape);
        else
            QVERIFY(dlg.close());
        QVERIFY(!dlg.isVisible());
        // Cancel, Escape and the close box must all end the dialog as cancelled.
        QCOMPARE(dlg.result(), int(IdCancel));
        // Ending must not wait for the synthesis to finish.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        // A short wait gives any late result time to arrive; none may write a file or change the
        // remembered wave.
        QTest::qWait(50);
        QVERIFY(speechFiles().isEmpty());
        QCOMPARE(Settings::lastWaveFile({}), last);
    }
};

PARLOWEN_TEST_MAIN(TestEventDlgSpeech)
#include "tst_eventdlg_speech.moc"
