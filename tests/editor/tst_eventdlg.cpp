/*
 * Drives CEventDlg, the event editor, as a user would: each test fills the dialog through
 * setFields(NewEventFields(wave)), shows it, types into its edits, clicks arrows and buttons,
 * answers its modal boxes through ModalAnswer, then checks control texts and the dialog's m_str*
 * members. The wave device opens its file only once the dialog is up and the event loop runs, so
 * most tests wait in showOpened for labelLength to fill before changing anything; before that,
 * repetition values are not recomputed. A six-second wave written once in initTestCase serves most
 * tests, and others write their own waves into m_dir or a temporary directory of their own.
 */
#include "controls/updowncontrol.h"
#include "editor/eventdlg.h"
#include "platform/commandids.h"
#include "platform/help.h"
#include "platform/settings.h"
#include "platform/programdirectory.h"
#include "editorcontrols.h"
#include "helpfile.h"
#include "modalanswer.h"
#include "testmain.h"
#include "testwaves.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <optional>

namespace {

// A wave of `ms` milliseconds (at 1,000 frames a second) in `dir`.
QString writeWave(const QTemporaryDir &dir, quint32 ms)
{
    // The length is in the file name, so waves of different lengths share m_dir without clashing,
    // while a second call with the same length rewrites the same file. At 1,000 frames a second
    // the frame count equals the milliseconds: 2500 gives 2,500 frames, 2.5 s.
    const QString path = dir.filePath(QStringLiteral("%1ms.wav").arg(ms));
    // qFatal ends the run, since QVERIFY cannot be used here: its early return does not compile in
    // a function that returns a QString.
    if (!WaveFile::Write(path, AudibleWave(1000, 1, ms)))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Replaces an edit's text by typing, as the user would.
void retype(QWidget &dlg, const char *name, const QString &text)
{
    // Without a type argument child gives a QLineEdit, which selectAll and text need.
    auto *edit = child(dlg, name);
    edit->setFocus();
    edit->selectAll();
    // Typing an empty string would send no key and leave the old text; Backspace removes the
    // selection instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// Clicks one arrow of an UpDownControl: 3 pixels below its top edge for up, 3 above its bottom
// edge for down, at its middle across.
void clickArrow(QWidget &dlg, const char *name, bool up)
{
    auto *spin = child<UpDownControl>(dlg, name);
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, up ? 3 : spin->height() - 3));
}

// As the Add command fills it, with a wave of six seconds: by length, the
// five minutes are fifty plays of it, so the first open changes nothing.
void fillAsAdd(CEventDlg &dlg, const QString &wave)
{
    dlg.setFields(NewEventFields(wave));
}

// Shown, with the wave device opened on its file.
void showOpened(CEventDlg &dlg)
{
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // An empty labelLength is the sign that the device has not reported yet, so polling until it
    // fills waits for the open to finish. A failed QTRY_VERIFY returns only from this helper, not
    // from the calling test.
    QTRY_VERIFY(!child<QLabel>(dlg, "labelLength")->text().isEmpty());
}

// Order is count, hours, minutes, seconds, matching the QStringList rows in the data functions.
QStringList repetitionTexts(QWidget &dlg)
{
    QStringList texts;
    for (const char *name : {"editRepCount", "editRepHour", "editRepMin", "editRepSec"})
        texts << child(dlg, name)->text();
    return texts;
}

} // namespace

// m_dir lives for the whole run and holds every wave the tests write with writeWave or by name.
class TestEventDlg : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the 6000 ms wave; written once and only read by the tests.
    QString m_sixSeconds;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_sixSeconds = writeWave(m_dir, 6000);
    }

    // countMode 1 is by count and 0 by length, as the radio checks show. With the six-second wave,
    // 50 plays make 300 s, which the by-count row expects as 0:5:1; by length, 300 s / 6 s gives
    // 50 again.
    void showsTheMembers_data()
    {
        QTest::addColumn<int>("countMode");
        QTest::addColumn<QStringList>("repetitions");
        // Once the wave is open, the value that was not entered follows.
        QTest::newRow("by count") << 1 << QStringList{"50", "0", "5", "1"};
        QTest::newRow("by length") << 0 << QStringList{"50", "0", "5", "0"};
    }

    void showsTheMembers()
    {
        QFETCH(int, countMode);
        QFETCH(QStringList, repetitions);
        CEventDlg dlg;
        // A fresh dialog has the Add caption and empty name and count; the caption is changed
        // after setFields to show that the title is taken from m_strCaption when shown.
        QCOMPARE(dlg.m_strCaption, QStringLiteral("Add Event"));
        QVERIFY(dlg.m_strEventName.isEmpty() && dlg.m_strRepCount.isEmpty());
        fillAsAdd(dlg, m_sixSeconds);
        dlg.m_strCaption = QStringLiteral("Modify Event");
        // Members set after setFields and before show still decide what the controls show.
        dlg.m_bCountMode = countMode;
        dlg.show();
        // Position and length stay blank until the wave device reports them,
        // which it does once the dialog is up.
        QVERIFY(child<QLabel>(dlg, "labelLength")->text().isEmpty());
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));

        QCOMPARE(dlg.windowTitle(), QStringLiteral("Modify Event"));
        // "No_Name" and the one-hour interval are what NewEventFields supplies.
        QCOMPARE(child(dlg, "editEventName")->text(), QStringLiteral("No_Name"));
        QCOMPARE(child(dlg, "editWaveFile")->text(), m_sixSeconds);
        QVERIFY(child(dlg, "editWaveFile")->isReadOnly());
        QCOMPARE(child(dlg, "editIntervalHour")->text(), QStringLiteral("1"));
        QCOMPARE(child<QRadioButton>(dlg, "radioCount")->isChecked(), countMode == 1);
        QCOMPARE(child<QRadioButton>(dlg, "radioLength")->isChecked(), countMode == 0);
        // Polled because the length arrives only after the open; the position is read once, as it
        // is set at the same time.
        QTRY_COMPARE(child<QLabel>(dlg, "labelLength")->text(), QStringLiteral("00:00:06"));
        QCOMPARE(child<QLabel>(dlg, "labelCurrent")->text(), QStringLiteral("00:00:00"));
        QCOMPARE(repetitionTexts(dlg), repetitions);
        // Polled because focus settles only after the window is activated.
        QTRY_COMPARE(QApplication::focusWidget(), child(dlg, "editEventName"));
    }

    // Every control can be seen and clicked: inside the dialog, clear of
    // the others, and either wholly inside a group box or clear of it.
    void controlsDoNotOverlap()
    {
        CEventDlg dlg;
        fillAsAdd(dlg, m_sixSeconds);
        showOpened(dlg);
        QList<QWidget *> controls;
        QList<QWidget *> groups;
        // Only direct children are taken, so every geometry is in the dialog's coordinates and can
        // be compared with the others and with dlg.rect(). Hidden widgets are left out.
        for (QWidget *w : dlg.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible())
                (qobject_cast<QGroupBox *>(w) ? groups : controls).append(w);
        }
        // Guards against a lookup that finds almost nothing and so passes every check below.
        QVERIFY(controls.size() > 30);
        const auto names = [](const QWidget *a, const QWidget *b) {
            return qPrintable(a->objectName() + QStringLiteral(" and ") + b->objectName());
        };
        for (const QWidget *c : controls) {
            QVERIFY2(dlg.rect().contains(c->geometry()), qPrintable(c->objectName()));
            for (const QWidget *other : controls)
                QVERIFY2(c == other || !c->geometry().intersects(other->geometry()), names(c, other));
            for (const QWidget *group : groups) {
                const QRect g = group->geometry();
                // A control that crosses a group box's edge fails; one wholly inside or wholly
                // outside passes.
                QVERIFY2(!g.intersects(c->geometry()) || g.contains(c->geometry()), names(c, group));
            }
        }
        for (const QWidget *g : groups)
            for (const QWidget *other : groups)
                QVERIFY2(g == other || !g->geometry().intersects(other->geometry()), names(g, other));
        dlg.reject();
    }

    // Each row types `from`, clicks one arrow once and expects `to`: hours wrap within 0 to 23,
    // minutes and seconds within 0 to 59, the count within 1 to 9999.
    void arrowsWrapWithinTheirRanges_data()
    {
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<QByteArray>("spin");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("to");
        QTest::newRow("interval hours 23 up") << QByteArray("editIntervalHour") << QByteArray("spinIntervalHour") << "23" << true << "0";
        QTest::newRow("interval hours 0 down") << QByteArray("editIntervalHour") << QByteArray("spinIntervalHour") << "0" << false << "23";
        QTest::newRow("interval minutes 59 up") << QByteArray("editIntervalMin") << QByteArray("spinIntervalMin") << "59" << true << "0";
        QTest::newRow("interval seconds 0 down") << QByteArray("editIntervalSec") << QByteArray("spinIntervalSec") << "0" << false << "59";
        QTest::newRow("length hours 0 down") << QByteArray("editRepHour") << QByteArray("spinRepHour") << "0" << false << "23";
        QTest::newRow("length minutes 0 down") << QByteArray("editRepMin") << QByteArray("spinRepMin") << "0" << false << "59";
        QTest::newRow("length seconds 59 up") << QByteArray("editRepSec") << QByteArray("spinRepSec") << "59" << true << "0";
        QTest::newRow("count 9999 up") << QByteArray("editRepCount") << QByteArray("spinRepCount") << "9999" << true << "1";
        QTest::newRow("count 1 down") << QByteArray("editRepCount") << QByteArray("spinRepCount") << "1" << false << "9999";
    }

    void arrowsWrapWithinTheirRanges()
    {
        QFETCH(QByteArray, edit);
        QFETCH(QByteArray, spin);
        QFETCH(QString, from);
        QFETCH(bool, up);
        QFETCH(QString, to);
        CEventDlg dlg;
        fillAsAdd(dlg, m_sixSeconds);
        showOpened(dlg);
        retype(dlg, edit, from);
        clickArrow(dlg, spin, up);
        // Read without waiting: a click changes the text at once.
        QCOMPARE(child(dlg, edit)->text(), to);
    }

    void typedTimesStayAsTyped()
    {
        CEventDlg dlg;
        fillAsAdd(dlg, m_sixSeconds);
        showOpened(dlg);
        // 75 lies outside the 0 to 59 range the arrows keep, yet it is kept as typed and still
        // accepted by OK below.
        retype(dlg, "editIntervalMin", "75");
        // Digits only: other keys are refused.
        retype(dlg, "editRepSec", "4x-5");
        QTest::mouseClick(child<QPushButton>(dlg, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(IdOk));
        QCOMPARE(dlg.m_strIntervalMin, QStringLiteral("75"));
        // From "4x-5" only the digits 4 and 5 are taken.
        QCOMPARE(dlg.m_strRepSec, QStringLiteral("45"));
    }

    void okNeedsAName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "" << false;
        // A single blank passes: the check is for an empty name, not a blank one.
        QTest::newRow("one blank") << " " << true;
    }

    void okNeedsAName()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        CEventDlg dlg;
        fillAsAdd(dlg, m_sixSeconds);
        showOpened(dlg);
        retype(dlg, "editEventName", name);

        QString text, caption;
        // Armed before the click, since the warning is modal and the click does not return until
        // the box is closed.
        auto answer = ModalAnswer::messageBox(QMessageBox::Ok, &text, &caption);
        QTest::mouseClick(child<QPushButton>(dlg, "buttonOk"), Qt::LeftButton);
        QCOMPARE(answer.seen(), !accepted);
        // The dialog stays open after the warning, with its fields untouched.
        QCOMPARE(dlg.isVisible(), !accepted);
        if (accepted) {
            QCOMPARE(dlg.result(), int(IdOk));
            QCOMPARE(dlg.m_strEventName, name);
        } else {
            QCOMPARE(text, QStringLiteral("You have to specify an Event Name"));
            QCOMPARE(caption, QStringLiteral("Warning"));
            // Everything the user typed is still there.
            QCOMPARE(child(dlg, "editWaveFile")->text(), m_sixSeconds);
        }
    }

    void waysOfCancelling_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }

    void waysOfCancelling()
    {
        QFETCH(QString, how);
        CEventDlg dlg;
        fillAsAdd(dlg, m_sixSeconds);
        showOpened(dlg);
        retype(dlg, "editEventName", "Changed");
        retype(dlg, "editRepCount", "7");
        // All three ways must end hidden with IdCancel; Escape is sent to an edit and so has to
        // reach the dialog from there.
        if (how == "cancel")
            QTest::mouseClick(child<QPushButton>(dlg, "buttonCancel"), Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(child(dlg, "editRepCount"), Qt::Key_Escape);
        else
            dlg.close();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(IdCancel));
        // The members may hold what was typed (every recompute and every
        // refresh of the position reads the controls); the caller reads them
        // only after OK, which the event commands' tests check.
    }

    void radiosSetTheModeOnly()
    {
        CEventDlg dlg;
        // A 2.5 s wave: by length the five minutes give 120 plays, so the texts differ from what
        // by-count mode would show.
        fillAsAdd(dlg, writeWave(m_dir, 2500));
        showOpened(dlg);
        const QStringList before = repetitionTexts(dlg);
        QTest::mouseClick(child<QRadioButton>(dlg, "radioCount"), Qt::LeftButton);
        // The radio changes m_bCountMode at once, while the texts stay as they were.
        QCOMPARE(dlg.m_bCountMode, 1);
        QVERIFY(!child<QRadioButton>(dlg, "radioLength")->isChecked());
        QCOMPARE(repetitionTexts(dlg), before);
        QTest::mouseClick(child<QRadioButton>(dlg, "radioLength"), Qt::LeftButton);
        QCOMPARE(dlg.m_bCountMode, 0);
        QVERIFY(!child<QRadioButton>(dlg, "radioCount")->isChecked());
        QCOMPARE(repetitionTexts(dlg), before);
    }

    void userChangesRecompute_data()
    {
        QTest::addColumn<int>("countMode");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("texts");
        // The radio does not decide: whichever value the user changes last
        // is kept and the other one follows. With a wave of 2.5 s the open
        // makes 5 minutes 120 plays (by length) or 50 plays 0:2:6 (by count).
        QTest::newRow("count typed") << 0 << "type count 50" << QStringList{"50", "0", "2", "6"};
        // 121 plays of 2.5 s are 302.5 s; shown as 0:5:3, one second more than the 5:2 the whole
        // seconds make.
        QTest::newRow("count stepped") << 0 << "step count" << QStringList{"121", "0", "5", "3"};
        // By count the open gives 0:2:6; six minutes make 0:6:6, 366 s, and 366 / 2.5 = 146.4
        // leaves 146 plays.
        QTest::newRow("minutes typed") << 1 << "type minutes 6" << QStringList{"146", "0", "6", "6"};
        // Seconds go from 6 to 7: 127 s / 2.5 = 50.8, so 50 plays.
        QTest::newRow("seconds stepped") << 1 << "step seconds" << QStringList{"50", "0", "2", "7"};
        // Emptied minutes leave a length of 0 s, so no whole play fits and the count is 0; the
        // minutes stay empty as typed.
        QTest::newRow("length shorter than the wave") << 0 << "empty minutes" << QStringList{"0", "0", "", "0"};
    }

    void userChangesRecompute()
    {
        QFETCH(int, countMode);
        QFETCH(QString, change);
        QFETCH(QStringList, texts);
        CEventDlg dlg;
        fillAsAdd(dlg, writeWave(m_dir, 2500));
        dlg.m_bCountMode = countMode;
        showOpened(dlg);
        if (change == "type count 50")
            retype(dlg, "editRepCount", "50");
        else if (change == "step count")
            clickArrow(dlg, "spinRepCount", true);
        else if (change == "type minutes 6")
            retype(dlg, "editRepMin", "6");
        else if (change == "step seconds")
            clickArrow(dlg, "spinRepSec", true);
        else
            retype(dlg, "editRepMin", "");
        QCOMPARE(repetitionTexts(dlg), texts);
    }

    void nothingRecomputesBeforeTheDeviceOpens()
    {
        CEventDlg dlg;
        fillAsAdd(dlg, writeWave(m_dir, 2500));
        // Not waited for: the edits below happen before the event loop runs the open.
        dlg.show();
        // The open waits for the event loop; until then changes stay as made.
        retype(dlg, "editRepCount", "7");
        // The 7 typed is stepped to 8; with the hours and seconds from NewEventFields this gives
        // 8, 0, 9, 0.
        clickArrow(dlg, "spinRepCount", true);
        retype(dlg, "editRepMin", "9");
        QCOMPARE(repetitionTexts(dlg), (QStringList{"8", "0", "9", "0"}));
        // Then the count follows the length, as the mode is by length.
        QTRY_COMPARE(repetitionTexts(dlg), (QStringList{"216", "0", "9", "0"}));
    }

    // The audio file chosen stands when KQ.ini cannot be written to
    // remember it for the next new event; the user is told which file and
    // why.
    void chosenFileStandsWhenItCannotBeRemembered()
    {
        // A directory made at the settings file's own path keeps the file from being opened for
        // writing; the failed open shows the setup took hold.
        const QString ini = Settings::filePath();
        QVERIFY(QDir().mkpath(ini));
        QFile probe(ini);
        QVERIFY(!probe.open(QIODevice::ReadWrite));
        QTemporaryDir dir;
        // A one-second wave in a directory of its own, named 1000ms.wav.
        const QString chosen = writeWave(dir, 1000);
        CEventDlg dlg;
        fillAsAdd(dlg, m_sixSeconds);
        showOpened(dlg);

        // The file dialog, then the box that comes up once it has closed.
        QString text, caption;
        // The warning's answer is armed inside the file dialog's answer, so it is in place only
        // after the file dialog has come up and so answers the box that follows, not the file
        // dialog.
        std::optional<ModalAnswer> warning;
        ModalAnswer files([&](QWidget *w) {
            warning.emplace([&](QWidget *box) {
                text = qobject_cast<QMessageBox *>(box)->text();
                caption = box->windowTitle();
                qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
            });
            auto *name = w->findChild<QLineEdit *>("fileNameEdit");
            name->setText(chosen);
            // Return accepts the file dialog with the typed path.
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(child<QPushButton>(dlg, "buttonOpenNew"), Qt::LeftButton);
        // The directory goes right after the click, before any check can end the test early, so
        // later tests can write the settings again.
        QDir(ini).removeRecursively();
        QVERIFY(files.seen());
        QVERIFY(warning && warning->seen());
        QCOMPARE(caption, QStringLiteral("Warning"));
        // The last part is the system's message for the failed open of a directory.
        QCOMPARE(text, QStringLiteral("The audio file could not be remembered for the next new "
                                      "event.\n\nThe settings file %1 could not be written: Is a "
                                      "directory")
                           .arg(ini));
        QCOMPARE(dlg.m_strWaveFile, chosen);
        // One second, from the 1000 ms file, once the device has opened it.
        QTRY_COMPARE(child<QLabel>(dlg, "labelLength")->text(), QStringLiteral("00:00:01"));
    }

    void openNewTakesANewName()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CEventDlg dlg;
        fillAsAdd(dlg, m_sixSeconds);
        showOpened(dlg);

        QString initialName, suffix;
        // The callback reads the file dialog's default suffix and initial name, points it at the
        // temporary directory and types a name without a suffix.
        ModalAnswer answer([&](QWidget *w) {
            auto *files = qobject_cast<QFileDialog *>(w);
            QVERIFY(files);
            suffix = files->defaultSuffix();
            files->setDirectory(dir.path());
            auto *name = files->findChild<QLineEdit *>("fileNameEdit");
            initialName = name->text();
            name->selectAll();
            QTest::keyClicks(name, "morning");
            QTest::keyClick(name, Qt::Key_Return);
            // If Return did not close the file dialog, rejecting it lets the click return rather
            // than wait.
            if (files->isVisible())
                files->reject();
        });
        QTest::mouseClick(child<QPushButton>(dlg, "buttonOpenNew"), Qt::LeftButton);
        QVERIFY(answer.seen());
        QCOMPARE(suffix, QStringLiteral("wav"));
        // The name field starts with the filter "*.wav", and "morning" gets "wav" from the default
        // suffix.
        QCOMPARE(initialName, QStringLiteral("*.wav"));
        const QString chosen = dir.filePath("morning.wav");
        QCOMPARE(dlg.m_strWaveFile, chosen);
        QCOMPARE(child(dlg, "editWaveFile")->text(), chosen);
        // The new name is made into an empty wave, opened and remembered.
        const std::optional<WaveData> made = WaveFile::Read(chosen);
        QVERIFY(made);
        QCOMPARE(made->sampleRate, WaveDevice::DefaultSampleRate);
        QCOMPARE(made->channels, WaveDevice::DefaultChannels);
        // Read without waiting: for a name just made into a wave, the open is over when the click
        // returns.
        QCOMPARE(child<QLabel>(dlg, "labelLength")->text(), QStringLiteral("00:00:00"));
        QCOMPARE(Settings::lastWaveFile({}), chosen);
        // An empty wave makes no play of any length.
        QCOMPARE(child(dlg, "editRepCount")->text(), QStringLiteral("0"));

        // Cancelling the file dialog keeps the file.
        ModalAnswer cancel([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        // The second file dialog is rejected at once; the file chosen before stays.
        QTest::mouseClick(child<QPushButton>(dlg, "buttonOpenNew"), Qt::LeftButton);
        QVERIFY(cancel.seen());
        QCOMPARE(child(dlg, "editWaveFile")->text(), chosen);
    }

    // The name must fit one field of the schedule file, which counts UTF-8
    // bytes: what is put in beyond that is cut between two characters, and
    // the text after the cursor stays.
    void nameIsCutToWhatAFieldHolds_data()
    {
        // The name holds at most 254 UTF-8 bytes. Two-byte é: 127 × 2 = 254. Four-byte characters:
        // 63 × 4 = 252, a 64th would make 256. e with a two-byte combining mark is 3 bytes: 84 × 3
        // = 252; a lone 'e' would still fit at 253 but is cut with its mark. "Tea time" takes 8
        // bytes, leaving 246 x's.
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("name");
        const QString e = QStringLiteral("\u00e9");
        const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
        const QString eAcute = QStringLiteral("e\u0301");
        QTest::newRow("200 two-byte letters") << "" << 0 << e.repeated(200) << e.repeated(127);
        QTest::newRow("300 ASCII letters") << "" << 0 << QString(300, u'a') << QString(254, u'a');
        QTest::newRow("four-byte characters stay whole") << "" << 0 << smile.repeated(100) << smile.repeated(63);
        QTest::newRow("a combining mark stays with its letter")
            << "" << 0 << eAcute.repeated(100) << eAcute.repeated(84);
        QTest::newRow("pasted in the middle")
            << "Tea time" << 3 << QString(300, u'x') << "Tea" + QString(246, u'x') + " time";
        QTest::newRow("one more letter when full") << QString(254, u'a') << 254 << "z" << QString(254, u'a');
        QTest::newRow("fits") << "Tea" << 3 << e.repeated(10) << "Tea" + e.repeated(10);
    }

    void nameIsCutToWhatAFieldHolds()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, inserted);
        QFETCH(QString, name);
        CEventDlg dlg;
        fillAsAdd(dlg, m_sixSeconds);
        // Set before show so the edit starts with this text.
        dlg.m_strEventName = before;
        showOpened(dlg);
        QLineEdit *edit = child(dlg, "editEventName");
        edit->setCursorPosition(cursor);
        // insert() puts text at the cursor as a paste does, so the limit applies to pasted text
        // too.
        edit->insert(inserted);
        QCOMPARE(edit->text(), name);
        QTest::mouseClick(child<QPushButton>(dlg, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(IdOk));
        QCOMPARE(dlg.m_strEventName, name);
        // The stored name keeps the same limit as the edit.
        QVERIFY(dlg.m_strEventName.toUtf8().size() <= 254);
    }

    void openingAMissingFileCreatesIt()
    {
        const QString path = m_dir.filePath(QStringLiteral("missing.wav"));
        // The file must not exist yet, or the creation would go unchecked.
        QVERIFY(!QFile::exists(path));
        CEventDlg dlg;
        fillAsAdd(dlg, path);
        showOpened(dlg);
        // After the open the missing path is a readable wave with no length.
        QVERIFY(WaveFile::Read(path));
        QCOMPARE(child<QLabel>(dlg, "labelLength")->text(), QStringLiteral("00:00:00"));
        QCOMPARE(child<QLabel>(dlg, "labelCurrent")->text(), QStringLiteral("00:00:00"));
        QTest::mouseClick(child<QPushButton>(dlg, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(IdOk));
        QCOMPARE(dlg.m_strWaveFile, path);
    }

    void aFileThatIsNoWaveIsKeptAndReported_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("button");
        QTest::newRow("text, OK") << QByteArray("just some text\n") << "buttonOk";
        // The explicit size 16 is needed: the header holds zero bytes, and without it the
        // QByteArray would end at the first of them. These are the first 16 bytes of a wave
        // header, cut off there.
        QTest::newRow("cut header, Cancel") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) << "buttonCancel";
    }

    void aFileThatIsNoWaveIsKeptAndReported()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, button);
        const QString path = m_dir.filePath(QStringLiteral("broken.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();

        CEventDlg dlg;
        fillAsAdd(dlg, path);
        QString text, caption;
        {
            // Armed before show, since the open happens after show and reports the failure in a
            // box; the block ends this answer before the next ones are armed.
            auto answer = ModalAnswer::messageBox(QMessageBox::Ok, &text, &caption);
            dlg.show();
            QTRY_VERIFY(answer.seen());
        }
        QCOMPARE(caption, QStringLiteral("Warning"));
        QCOMPARE(text, WaveDevice::ErrorText(WaveDevice::ErrorNotAWave));
        // A failed open leaves the length at zero rather than empty.
        QCOMPARE(child<QLabel>(dlg, "labelLength")->text(), QStringLiteral("00:00:00"));

        // Stop saves nothing over it: no wave is open to stop or to save.
        {
            QString stopText, saveText;
            auto stop = ModalAnswer::messageBox(QMessageBox::Ok, &stopText);
            // Stop brings up two boxes, and the second reports that no wave is open to save.
            auto save = ModalAnswer::messageBox(QMessageBox::Ok, &saveText);
            QTest::mouseClick(child<QPushButton>(dlg, "buttonStop"), Qt::LeftButton);
            QVERIFY(stop.seen() && save.seen());
            QCOMPARE(saveText, WaveDevice::ErrorText(WaveDevice::ErrorNotOpen));
        }
        // The device has nothing to close, says so, and the dialog ends.
        auto answer = ModalAnswer::messageBox(QMessageBox::Ok, &text, &caption);
        // The ending button brings up one more box, about the device having nothing to close.
        QTest::mouseClick(child<QPushButton>(dlg, button.toLatin1()), Qt::LeftButton);
        QVERIFY(answer.seen());
        QCOMPARE(text, WaveDevice::ErrorText(WaveDevice::ErrorNotOpen));
        QVERIFY(!dlg.isVisible());
        // The result follows the button pressed despite the box.
        QCOMPARE(dlg.result(), button == "buttonOk" ? int(IdOk) : int(IdCancel));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file's bytes are unchanged: nothing was saved over it.
        QCOMPARE(file.readAll(), contents);
    }

    void hoursDoNotWrapAtADay()
    {
        // 25 hours at one frame a second.
        const QString path = m_dir.filePath(QStringLiteral("day.wav"));
        // 90,000 frames at 1 Hz are 90,000 s, 25 hours; the label shows 25 rather than 01, so
        // hours are not taken within a day as the hour arrows are.
        QVERIFY(WaveFile::Write(path, AudibleWave(1, 1, 25 * 3600)));
        CEventDlg dlg;
        fillAsAdd(dlg, path);
        showOpened(dlg);
        QCOMPARE(child<QLabel>(dlg, "labelLength")->text(), QStringLiteral("25:00:00"));
    }

    void helpShowsTheProgramsHelp()
    {
        QTemporaryDir programDir;
        QVERIFY(programDir.isValid());
        QVERIFY(WriteHelpFile(programDir.path()));
        // The dialog's Help button looks for the help file in this directory.
        SetProgramDirectoryForTesting(programDir.path());

        CEventDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseClick(child<QPushButton>(dlg, "buttonHelp"), Qt::LeftButton);
        QTRY_VERIFY(Help::IsShown());
        // Help opens beside the dialog without closing it.
        QVERIFY(dlg.isVisible());
        // Ends the help so it does not outlive the test.
        Help::Quit();
    }
};

PARLOWEN_TEST_MAIN(TestEventDlg)
#include "tst_eventdlg.moc"
