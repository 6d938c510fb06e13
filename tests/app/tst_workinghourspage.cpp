// The Preferences dialog's "Working hours" page, driven through its real
// widgets: the week table shows KQ.ini as it is, OK writes what it shows,
// a span that ends before it begins is refused, and the table follows the
// system's locale; and the main window, which runs by what it keeps.

#include "app/preferencesdlg.h"
#include "app/schedulerdlg.h"
#include "platform/settings.h"
#include "modalanswer.h"
#include "testmain.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>

namespace {

const QStringList NoHours(7);

struct Dialog
{
    PreferencesDlg dlg;

    Dialog()
    {
        dlg.show();
        auto *tabs = dlg.findChild<QTabWidget *>();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == u"Working hours")
                tabs->setCurrentIndex(i);
        // Clicks land where the laid-out page shows its boxes.
        if (!QTest::qWaitForWindowExposed(&dlg))
            qWarning("the dialog did not show");
        QCoreApplication::processEvents();
    }

    QCheckBox *box(const QString &name) const
    {
        auto *box = dlg.findChild<QCheckBox *>(name);
        if (!box)
            qWarning("no tick box %s", qPrintable(name));
        return box;
    }
    QTimeEdit *edit(const QString &name) const { return dlg.findChild<QTimeEdit *>(name); }
    // "09:00-12:30" for the span `n` (1 or 2) of `day` ("Mon"), as shown.
    QString span(const QString &day, int n) const
    {
        const QString number = QString::number(n);
        return edit("from" + day + number)->time().toString("HH:mm") + u'-'
               + edit("to" + day + number)->time().toString("HH:mm");
    }
    // On the box itself: a tick box stretched across the page takes no
    // click beyond its text.
    void click(const QString &name) const
    {
        QCheckBox *target = box(name);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
    }
    void press(QDialogButtonBox::StandardButton which) const
    {
        QTest::mouseClick(dlg.findChild<QDialogButtonBox *>()->button(which), Qt::LeftButton);
    }
};

void WriteKQini(const QByteArray &text)
{
    QVERIFY(QDir().mkpath(QFileInfo(Settings::filePath()).absolutePath()));
    QFile file(Settings::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class TestWorkingHoursPage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QDir(QFileInfo(Settings::filePath()).absolutePath()).removeRecursively();
        QLocale::setDefault(QLocale::c());
    }

    void showsTheWeekKeptInKQini()
    {
        WriteKQini("[WorkingHours]\nEnabled=true\nMon=09:00-12:30,13:30-17:30\nTue=nine to five\n"
                   "Wed=\"08:15-16:45\"\nSat=\n");
        const Dialog d;
        QVERIFY(d.box("checkWorkingHours")->isChecked());
        QVERIFY(d.box("checkMon")->isChecked());
        QVERIFY(d.box("checkSecondMon")->isChecked());
        QCOMPARE(d.span("Mon", 1), QStringLiteral("09:00-12:30"));
        QCOMPARE(d.span("Mon", 2), QStringLiteral("13:30-17:30"));
        // A day that cannot be read is a day off, its times not to be set.
        QVERIFY(!d.box("checkTue")->isChecked());
        QVERIFY(!d.edit("fromTue1")->isEnabled());
        QVERIFY(d.box("checkWed")->isChecked());
        QVERIFY(!d.box("checkSecondWed")->isChecked());
        QVERIFY(!d.edit("fromWed2")->isEnabled());
        QCOMPARE(d.span("Wed", 1), QStringLiteral("08:15-16:45"));
        QVERIFY(!d.box("checkSat")->isChecked());
    }

    void okWritesWhatTheTableShows_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    // Ticked for the first time, the table proposes office hours; the user
    // makes Monday two spans and takes Friday off.
    void okWritesWhatTheTableShows()
    {
        QFETCH(bool, ok);
        const Dialog d;
        QVERIFY(!d.box("checkWorkingHours")->isChecked());
        QVERIFY(!d.box("checkMon")->isEnabled());
        d.click("checkWorkingHours");
        for (const char *day : {"Mon", "Tue", "Wed", "Thu", "Fri"}) {
            QVERIFY2(d.box(QStringLiteral("check") + day)->isChecked(), day);
            QCOMPARE(d.span(day, 1), QStringLiteral("09:00-17:00"));
        }
        QVERIFY(!d.box("checkSat")->isChecked());
        QVERIFY(!d.box("checkSun")->isChecked());

        d.click("checkSecondMon");
        d.edit("toMon1")->setTime(QTime(12, 30));
        d.edit("fromMon2")->setTime(QTime(13, 30));
        d.edit("toMon2")->setTime(QTime(17, 30));
        d.click("checkFri");
        d.press(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        QVERIFY(!d.dlg.isVisible());

        QCOMPARE(Settings::workingHoursEnabled(), ok);
        const QStringList written{"09:00-12:30,13:30-17:30", "09:00-17:00", "09:00-17:00", "09:00-17:00",
                                  "", "", ""};
        QCOMPARE(Settings::workingDays(), ok ? written : NoHours);
    }

    // Switched off, the week stays as it was set, for the next time.
    void switchedOffTheWeekIsKept()
    {
        QVERIFY(Settings::setWorkingHours(true, {"", "", "10:00-11:00", "", "", "", ""}));
        const Dialog d;
        d.click("checkWorkingHours");
        QVERIFY(!d.box("checkWed")->isEnabled());
        d.press(QDialogButtonBox::Ok);
        QVERIFY(!Settings::workingHoursEnabled());
        QCOMPARE(Settings::workingDays().at(2), QStringLiteral("10:00-11:00"));
    }

    // Each row sets one span of Tuesday's.
    void aSpanThatEndsBeforeItBeginsIsRefused_data()
    {
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QString>("named");
        QTest::newRow("crosses midnight") << "fromTue1 22:00 toTue1 02:00" << "from 22:00 to 02:00";
        QTest::newRow("ends as it begins") << "fromTue1 10:00 toTue1 10:00" << "from 10:00 to 10:00";
        QTest::newRow("the second span") << "fromTue2 18:00 toTue2 17:30" << "from 18:00 to 17:30";
    }

    void aSpanThatEndsBeforeItBeginsIsRefused()
    {
        QFETCH(QString, edits);
        QFETCH(QString, named);
        const Dialog d;
        d.click("checkWorkingHours");
        d.click("checkSecondTue");
        const QStringList words = edits.split(u' ');
        for (int i = 0; i < words.size(); i += 2)
            d.edit(words[i])->setTime(QTime::fromString(words[i + 1], "HH:mm"));
        QString text;
        QString caption;
        const ModalAnswer box = ModalAnswer::messageBox(QMessageBox::Ok, &text, &caption);
        d.press(QDialogButtonBox::Ok);
        QTRY_VERIFY(box.seen());
        QCOMPARE(caption, QStringLiteral("Warning"));
        QVERIFY2(text.contains(QStringLiteral("Tuesday ") + named), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("may not cross midnight")), qPrintable(text));
        QVERIFY(d.dlg.isVisible());
        QVERIFY(!QFile::exists(Settings::filePath()));
    }

    void aFileThatCannotBeWrittenKeepsTheDialogOpen()
    {
        const Dialog d;
        // KQ.ini a folder: nothing can be written there, even as root.
        QVERIFY(QDir().mkpath(Settings::filePath()));
        d.click("checkWorkingHours");
        QString text;
        const ModalAnswer box = ModalAnswer::messageBox(QMessageBox::Ok, &text);
        d.press(QDialogButtonBox::Ok);
        QTRY_VERIFY(box.seen());
        QCOMPARE(text, Settings::notWrittenText(QStringLiteral("Is a directory")));
        QVERIFY(d.dlg.isVisible());
    }

    // The window runs by the hours KQ.ini keeps: days that cannot be read
    // are named in one warning at the start, and what Preferences keeps
    // is in force once it closes.
    void theWindowRunsByTheKeptHours()
    {
        QVERIFY(Settings::setWorkingHours(true, {"09:00-17:00", "nine to five", "", "", "", "", "22:00-02:00"}));
        QString text;
        QString caption;
        const ModalAnswer box = ModalAnswer::messageBox(QMessageBox::Ok, &text, &caption);
        CSchedulerDlg window;
        QVERIFY(box.seen());
        QCOMPARE(caption, QStringLiteral("Warning"));
        QVERIFY2(text.contains(QStringLiteral("Tue=nine to five, Sun=22:00-02:00")), qPrintable(text));
        QVERIFY(window.countDown()->workingHours());
        QCOMPARE(window.countDown()->workingHours()->dayTexts(),
                 (QStringList{"09:00-17:00", "", "", "", "", "", ""}));

        const ModalAnswer preferences([](QWidget *dialog) {
            dialog->findChild<QCheckBox *>("checkWorkingHours")->click();
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        window.showPreferences();
        QVERIFY(preferences.seen());
        QVERIFY(!window.countDown()->workingHours());
        // The file now says what the program does.
        QCOMPARE(Settings::workingDays().at(1), QString());
    }

    // The week begins, and times are written, as the locale has them.
    void theTableFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("firstDay");
        QTest::addColumn<QString>("dayName");
        QTest::addColumn<QString>("nine");
        QTest::newRow("American") << QLocale(QLocale::English, QLocale::UnitedStates) << "Sun" << "Sunday"
                                  << "9:00 AM";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "Mon" << "Montag" << "09:00";
    }

    void theTableFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, firstDay);
        QFETCH(QString, dayName);
        QFETCH(QString, nine);
        QLocale::setDefault(locale);
        const Dialog d;
        auto *grid = qobject_cast<QGridLayout *>(d.dlg.findChild<QWidget *>("workingWeek")->layout());
        auto *first = qobject_cast<QCheckBox *>(grid->itemAtPosition(0, 0)->widget());
        QCOMPARE(first->objectName(), QStringLiteral("check") + firstDay);
        QCOMPARE(first->text(), dayName);
        QCOMPARE(d.edit("fromMon1")->text(), nine);
    }
};

PARLOWEN_TEST_MAIN(TestWorkingHoursPage)
#include "tst_workinghourspage.moc"
