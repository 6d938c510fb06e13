/*
 * Drives an up-down control with the mouse and the keyboard, with a line edit as its buddy, and
 * checks the edit's text and the buddyEdited signal after each action. Each test builds a fresh
 * UpDownFixture. Its window parents both widgets, so the window's destruction at the end of the
 * test frees them. Tests that click on the control first wait for the window to be exposed, so the
 * clicks reach a shown, laid-out widget.
 */
#include "controls/updowncontrol.h"
#include "testmain.h"

#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>

namespace {

// An edit and the up-down created right after it, as a dialog template has
// them: the up-down takes the edit as its buddy by itself.
struct UpDownFixture
{
    // Declared first so it is built before the widgets that take it as parent, and destroyed last,
    // deleting them.
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    UpDownControl *spin = new UpDownControl(&window);
    // Built after spin, since members are initialised in declaration order. It records each
    // buddyEdited emission, and the tests read its first argument as the edit's new text.
    QSignalSpy edited{spin, &UpDownControl::buddyEdited};

    UpDownFixture(int minimum, int maximum, const QString &text)
    {
        edit->setGeometry(10, 10, 50, 23);
        // The control starts away from the edit. The layout test expects it at x = 44, that is 10
        // + 50 - 16, so this starting place shows that it moved.
        spin->setGeometry(100, 100, 16, 23);
        spin->setRange(minimum, maximum);
        edit->setText(text);
        window.resize(200, 150);
        window.show();
    }

    // Halfway across the 16-pixel width and 3 pixels below the top, in the half that steps up.
    // clickDown mirrors it 3 pixels above the bottom, whatever height the layout gave.
    void clickUp() { QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(8, 3)); }
    void clickDown() { QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(8, spin->height() - 3)); }
};

} // namespace

class TestUpDownControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A locale that groups thousands, which the control must not use.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void takesTheEditBeforeItAndSitsAtItsRightEdge()
    {
        UpDownFixture f(0, 59, "5");
        QCOMPARE(f.spin->buddy(), f.edit);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // The edit spans x 10 to 60, so the 16-wide control sits at 60 - 16 = 44. The edit shrinks
        // to 44 - 10 = 34 so the two meet without overlapping.
        QCOMPARE(f.spin->geometry(), QRect(44, 10, 16, 23));
        QCOMPARE(f.edit->geometry(), QRect(10, 10, 34, 23));
    }

    void stepsAndWraps_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("result");
        QTest::newRow("hours up") << 0 << 23 << "7" << true << "8";
        QTest::newRow("hours down") << 0 << 23 << "7" << false << "6";
        QTest::newRow("hours wrap up") << 0 << 23 << "23" << true << "0";
        QTest::newRow("hours wrap down") << 0 << 23 << "0" << false << "23";
        QTest::newRow("count wrap up") << 1 << 9999 << "9999" << true << "1";
        QTest::newRow("count wrap down") << 1 << 9999 << "1" << false << "9999";
        // 999 + 1 is 1000, which the locale set in initTestCase would write as 1,000. The expected
        // text has no separator.
        QTest::newRow("no group separator") << 1 << 9999 << "999" << true << "1000";
        // 75 lies above 0..59, so stepping up wraps straight to the minimum 0 instead of going on
        // to 76.
        QTest::newRow("typed above the range, up") << 0 << 59 << "75" << true << "0";
        // Towards the range, the first step lands on its nearer end.
        QTest::newRow("typed above the range, down") << 0 << 59 << "75" << false << "59";
        // 0 lies below 1..9999, so stepping up, towards the range, lands on its nearer end, 1.
        QTest::newRow("below the range, up") << 1 << 9999 << "0" << true << "1";
        QTest::newRow("typed below the range, down") << 1 << 9999 << "0" << false << "9999";
        // 05 is read as 5 and the result is written without the zero: 6.
        QTest::newRow("leading zero") << 0 << 59 << "05" << true << "6";
        // Empty text counts as the minimum 1, so one step up gives 2.
        QTest::newRow("empty starts from the range's start") << 1 << 9999 << "" << true << "2";
    }

    void stepsAndWraps()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, text);
        QFETCH(bool, up);
        QFETCH(QString, result);
        UpDownFixture f(minimum, maximum, text);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        up ? f.clickUp() : f.clickDown();
        QCOMPARE(f.edit->text(), result);
        // A step is the user's change of the edit, reported once.
        QCOMPARE(f.edited.count(), 1);
        // The signal's first argument must be the same text the edit now shows.
        QCOMPARE(f.edited.at(0).at(0).toString(), result);
    }

    void arrowKeysInTheEditStep()
    {
        UpDownFixture f(0, 59, "58");
        f.edit->setFocus();
        // From 58, the first Up gives 59 and the second wraps to 0. Down from 0 wraps back to 59.
        // Each key is one step, hence three emissions.
        QTest::keyClick(f.edit, Qt::Key_Up);
        QTest::keyClick(f.edit, Qt::Key_Up);
        QCOMPARE(f.edit->text(), QStringLiteral("0"));
        QTest::keyClick(f.edit, Qt::Key_Down);
        QCOMPARE(f.edit->text(), QStringLiteral("59"));
        QCOMPARE(f.edited.count(), 3);
    }

    void typedTextStaysAsTyped()
    {
        UpDownFixture f(0, 59, "");
        // Neither typing nor setText is clamped to 0..59, and neither counts as a step.
        QTest::keyClicks(f.edit, "75");
        f.edit->setText("123456");
        QCOMPARE(f.edit->text(), QStringLiteral("123456"));
        QCOMPARE(f.edited.count(), 0);
    }

    void holdingAnArrowRepeats()
    {
        // 0..9999 leaves room to repeat without wrapping, so the final text equals the number of
        // steps taken from 0.
        UpDownFixture f(0, 9999, "0");
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTest::mousePress(f.spin, Qt::LeftButton, {}, QPoint(8, 3));
        QTRY_VERIFY_WITH_TIMEOUT(f.edited.count() >= 3, 5000);
        QTest::mouseRelease(f.spin, Qt::LeftButton, {}, QPoint(8, 3));
        const int steps = f.edited.count();
        // Each repeat adds one from 0, so after n emissions the text reads n: for example, 4 steps
        // give "4".
        QCOMPARE(f.edit->text(), QString::number(steps));
        // 200 ms with no new emission after the release shows that the repeating stopped.
        QTest::qWait(200);
        QCOMPARE(f.edited.count(), steps);
    }
};

PARLOWEN_TEST_MAIN(TestUpDownControl)
#include "tst_updowncontrol.moc"
