// The toolkit stand-ins: spin edit, list box, prompts, form font, and the
// modal-window helper the other GUI tests lean on.

#include "ModalHelper.h"

#include "platform/qt/CSpinEdit.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/ListBox.h"
#include "platform/qt/Prompts.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <ostream>

// Readable strings in failure messages (found by argument-dependent lookup).
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Shows w as the active window so that focus moves as it would for a user.
void ShowActive(QWidget& w)
{
    // The window is shown before it is activated, and the wait lets the window system answer,
    // because focus changes only reach widgets as usual once their window is active. An ASSERT
    // leaves only this helper, so a caller goes on after a failure here.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Gives the spin edit the focus, then moves it to the next control, as Tab
// would.
void TabAway(QWidget& from, QWidget& to)
{
    // The first control must really hold the focus, or it would get no FocusOut when the second
    // one takes it and the test would check nothing. Both moves are asserted for that reason.
    from.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(from.hasFocus());
    to.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(to.hasFocus());
}

// ---------------------------------------------------------------- spin edit

// A spin edit with a second control to take the focus, in an active window.
struct SpinForm {
    // The window is declared first because the two initialisers below use its address, and members
    // are built in the order they are declared. It owns both controls as their parent, so the raw
    // pointers are not deleted here and are valid as long as the form lives.
    QWidget window;
    TCSpinEdit* spin = new TCSpinEdit(&window);
    QLineEdit* other = new QLineEdit(&window);

    SpinForm()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(spin);
        layout->addWidget(other);
    }
};

// The state a table row starts from. The text may be out of range or no number at all, since it is
// set as text and not written as a value.
struct SpinSetup {
    int32_t min;
    int32_t max;
    QString text;
};

// The bounds go in first and the text last, through SetText, which keeps it as given: with 0 to 10
// a text of "12" stays "12". Setting another text fires OnChange, so tests attach their spies
// after this call.
void Prepare(TCSpinEdit& spin, const SpinSetup& s)
{
    spin.SetMinValue(s.min);
    spin.SetMaxValue(s.max);
    spin.SetText(s.text);
}

// The starting bounds are equal, 0 and 0, which for writes means no clamping at all, as the write
// cases further down show with 42 and -42.
TEST(SpinEditTest, StartsAtZeroWithZeroRangeAndUnitIncrement)
{
    TCSpinEdit spin;
    EXPECT_EQ(spin.Text(), "0");
    EXPECT_EQ(spin.MinValue(), 0);
    EXPECT_EQ(spin.MaxValue(), 0);
    EXPECT_EQ(spin.Increment(), 1);
    EXPECT_EQ(spin.Value(), 0);
}

TEST(SpinEditTest, ReadingTakesDecimalIntegersAsTypedAndResetsAnythingElseToMin)
{
    struct Case {
        QString text;
        int32_t value;
        QString textAfter;
        // How many OnChange signals the read itself causes. For example "2147483648" is one past
        // INT32_MAX and so does not count as a number: the read gives MinValue 3, rewrites the
        // text to "3" and fires once.
        int changes;
    };
    // MinValue 3, MaxValue 5: a reset is visible, and a read never clamps.
    const Case cases[] = {
        {"4", 4, "4", 0},
        {"12", 12, "12", 0},
        {"-7", -7, "-7", 0},
        {"+8", 8, "+8", 0},
        {"007", 7, "007", 0},
        {"2147483647", INT32_MAX, "2147483647", 0},
        {"-2147483648", INT32_MIN, "-2147483648", 0},
        {"2147483648", 3, "3", 1},
        {"-2147483649", 3, "3", 1},
        {"", 3, "3", 1},
        {"-", 3, "3", 1},
        {"+", 3, "3", 1},
        {"1.5", 3, "3", 1},
        {"1,5", 3, "3", 1},
        {"abc", 3, "3", 1},
        {"4a", 3, "3", 1},
        {" 4", 3, "3", 1},
        {"4 ", 3, "3", 1},
        {"+-4", 3, "3", 1},
        {"0x10", 3, "3", 1},
        {"1e3", 3, "3", 1},
        {QString::fromUtf8("\u0664"), 3, "3", 1}, // a non-ASCII digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TCSpinEdit spin;
        Prepare(spin, {3, 5, c.text});
        // Attached after Prepare, so that the change made by setting the start text is not
        // counted.
        QSignalSpy changes(&spin, &TCSpinEdit::OnChange);
        // The read has to come before the look at the text, because the read is what rewrites a
        // text that is no number.
        EXPECT_EQ(spin.Value(), c.value);
        EXPECT_EQ(spin.Text(), c.textAfter);
        EXPECT_EQ(changes.count(), c.changes);
    }
}

TEST(SpinEditTest, ResetFiresOnChangeBeforeTheReadReturnsAndMayBeReadAgainInside)
{
    TCSpinEdit spin;
    Prepare(spin, {0, 10, "x"});
    QStringList seenTexts;
    QList<int32_t> innerValues;
    // The handler reads the value again while the outer read is still running. By then the text
    // must already be "0", so the inner read finds a number and fires nothing. Were the signal
    // sent before the new text is in place, the handler would call itself again. The single
    // entries expected in both lists show that it ran once.
    QObject::connect(&spin, &TCSpinEdit::OnChange, [&] {
        seenTexts << spin.Text();
        innerValues << spin.Value();
    });
    EXPECT_EQ(spin.Value(), 0);
    EXPECT_EQ(seenTexts, QStringList{"0"});
    EXPECT_EQ(innerValues, QList<int32_t>{0});
}

// A write tests for below MinValue first and above MaxValue second, and compares texts, not
// numbers, to decide whether to fire. With Min 0 and Max -1, writing 0 is not below 0 but is above
// -1 and gives "-1", while writing -5 is below 0 and gives "0".
TEST(SpinEditTest, WritingClampsOnlyWhileBoundsDifferAndFiresOnlyOnTextChange)
{
    struct Case {
        SpinSetup setup;
        int32_t write;
        QString textAfter;
        int changes;
    };
    const Case cases[] = {
        {{0, 10, "0"}, 5, "5", 1},
        {{0, 10, "0"}, -1, "0", 0},
        {{0, 10, "3"}, -1, "0", 1},
        {{0, 10, "0"}, 11, "10", 1},
        {{0, 10, "10"}, 11, "10", 0},
        {{0, 10, "12"}, 12, "10", 1},
        // Below MinValue is tested first: with Max < Min no value is kept.
        {{0, -1, "0"}, 0, "-1", 1},
        {{0, -1, "0"}, 7, "-1", 1},
        {{0, -1, "-1"}, -5, "0", 1},
        {{5, 0, "0"}, 3, "5", 1},
        // Equal bounds: taken unchanged.
        {{0, 0, "0"}, 42, "42", 1},
        {{0, 0, "0"}, -42, "-42", 1},
        {{7, 7, "0"}, INT32_MIN, "-2147483648", 1},
        // The same number in another spelling is another text.
        {{0, 10, "007"}, 7, "7", 1},
        {{0, 10, "+7"}, 7, "7", 1},
        {{0, 10, "7"}, 7, "7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("min %1 max %2 text '%3' write %4")
                         .arg(c.setup.min)
                         .arg(c.setup.max)
                         .arg(c.setup.text)
                         .arg(c.write)
                         .toStdString());
        TCSpinEdit spin;
        Prepare(spin, c.setup);
        QSignalSpy changes(&spin, &TCSpinEdit::OnChange);
        // The write alone is measured. Writing 12 over the text "12" with Max 10 still counts as a
        // change, because the clamped result "10" differs from the text that was there.
        spin.SetValue(c.write);
        EXPECT_EQ(spin.Text(), c.textAfter);
        EXPECT_EQ(changes.count(), c.changes);
    }
}

TEST(SpinEditTest, BoundsArePlainSettings)
{
    TCSpinEdit spin;
    Prepare(spin, {0, 10, "7"});
    QSignalSpy changes(&spin, &TCSpinEdit::OnChange);
    // Neither setter looks at the text, so 7 stays although it is now above the new maximum of 5.
    // The read below returns 7 too, as reads do not clamp.
    spin.SetMaxValue(5);
    spin.SetMinValue(-3);
    EXPECT_EQ(spin.Text(), "7");
    EXPECT_EQ(spin.Value(), 7);
    EXPECT_EQ(changes.count(), 0);
    spin.SetValue(6); // the new bound applies from the next write
    EXPECT_EQ(spin.Text(), "5");
}

// Exposes the style option, to find the arrow buttons and see how they draw.
class ProbeSpinEdit : public TCSpinEdit {
public:
    using TCSpinEdit::TCSpinEdit;

    // initStyleOption is protected in Qt, so only a subclass can call it. The option is built anew
    // for each call and thus reflects the state of the control at that moment.
    QStyleOptionSpinBox Option() const
    {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        return option;
    }

    // The point is in the widget's own coordinates, as QTest::mouseClick expects. It depends on
    // the current size and style, so the control must have its final size before this is called.
    QPoint ButtonCentre(QStyle::SubControl button) const
    {
        const QStyleOptionSpinBox option = Option();
        return style()->subControlRect(QStyle::CC_SpinBox, &option, button, this).center();
    }
};

// Besides the ways that step, the list holds some that must leave the value alone: the page keys
// and the wheel. The trace text of the step test prints the position in this list, so 0 is UpKey
// and 8 is WheelUp.
enum class StepBy { UpKey, DownKey, UpButton, DownButton, CtrlUpButton, CtrlDownKey, PageUp, PageDown, WheelUp };

// Keys and clicks are delivered straight to the widget, so the step test only waits until the
// control is exposed and does not need an active window.
void DoStep(ProbeSpinEdit& spin, StepBy how)
{
    switch (how) {
    case StepBy::UpKey:
        QTest::keyClick(&spin, Qt::Key_Up);
        break;
    case StepBy::DownKey:
        QTest::keyClick(&spin, Qt::Key_Down);
        break;
    case StepBy::UpButton:
        QTest::mouseClick(&spin, Qt::LeftButton, {}, spin.ButtonCentre(QStyle::SC_SpinBoxUp));
        break;
    case StepBy::DownButton:
        QTest::mouseClick(&spin, Qt::LeftButton, {}, spin.ButtonCentre(QStyle::SC_SpinBoxDown));
        break;
    case StepBy::CtrlUpButton:
        QTest::mouseClick(&spin, Qt::LeftButton, Qt::ControlModifier, spin.ButtonCentre(QStyle::SC_SpinBoxUp));
        break;
    case StepBy::CtrlDownKey:
        QTest::keyClick(&spin, Qt::Key_Down, Qt::ControlModifier);
        break;
    case StepBy::PageUp:
        QTest::keyClick(&spin, Qt::Key_PageUp);
        break;
    case StepBy::PageDown:
        QTest::keyClick(&spin, Qt::Key_PageDown);
        break;
    case StepBy::WheelUp: {
        // Qt counts wheel angles in eighths of a degree, so 120 is 15 degrees, one notch of a
        // common mouse wheel, turned away from the user. sendEvent delivers at once, which is why
        // the event can live on the stack.
        const QPointF centre = spin.rect().center();
        QWheelEvent wheel(centre, spin.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&spin, &wheel);
        break;
    }
    }
}

// A step reads the value, adds or subtracts the increment and writes the result with the usual
// clamping. From "9" with increment 3, 12 is written and becomes "10"; from "-4" one step up, -3
// is written and becomes "0".
TEST(SpinEditTest, ArrowKeysAndButtonsStepByIncrementThroughTheClampingWrite)
{
    struct Case {
        SpinSetup setup;
        int32_t increment;
        StepBy how;
        QString textAfter;
        // Counts the changes of the read and of the write together. "abc" is first reset to "0",
        // one change, and then 0 + 1 is written as "1", a second one. At a bound, 10 + 1 is
        // clamped back to "10", the same text, so there is none.
        int changes;
    };
    const Case cases[] = {
        {{0, 10, "5"}, 1, StepBy::UpKey, "6", 1},
        {{0, 10, "5"}, 1, StepBy::DownKey, "4", 1},
        {{0, 10, "5"}, 1, StepBy::UpButton, "6", 1},
        {{0, 10, "5"}, 1, StepBy::DownButton, "4", 1},
        {{0, 10, "5"}, 3, StepBy::UpKey, "8", 1},
        {{0, 10, "5"}, 3, StepBy::DownButton, "2", 1},
        {{0, 10, "9"}, 3, StepBy::UpButton, "10", 1},
        // Qt's tenfold step with Ctrl does not apply.
        {{0, 100, "50"}, 1, StepBy::CtrlUpButton, "51", 1},
        {{0, 100, "50"}, 1, StepBy::CtrlDownKey, "49", 1},
        // At a bound the text stays and nothing fires.
        {{0, 10, "10"}, 1, StepBy::UpKey, "10", 0},
        {{0, 10, "10"}, 1, StepBy::UpButton, "10", 0},
        {{0, 10, "0"}, 1, StepBy::DownKey, "0", 0},
        {{0, 10, "0"}, 1, StepBy::DownButton, "0", 0},
        // A typed number out of range is pulled in by the step's write.
        {{0, 10, "12"}, 1, StepBy::UpKey, "10", 1},
        {{0, 10, "-4"}, 1, StepBy::UpButton, "0", 1},
        // The read resets a non-number first (one change), then the write.
        {{0, 10, "abc"}, 1, StepBy::UpKey, "1", 2},
        // Without bounds the arithmetic wraps like a 32-bit integer.
        {{0, 0, "2147483647"}, 1, StepBy::UpKey, "-2147483648", 1},
        {{0, 0, "-2147483648"}, 1, StepBy::DownButton, "2147483647", 1},
        // With bounds the wrapped value is then clamped (below Min first).
        {{0, INT32_MAX, "2147483647"}, 1, StepBy::UpKey, "0", 1},
        {{0, 10, "5"}, 1, StepBy::PageUp, "5", 0},
        {{0, 10, "5"}, 1, StepBy::PageDown, "5", 0},
        {{0, 10, "5"}, 1, StepBy::WheelUp, "5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("min %1 max %2 text '%3' increment %4 step %5")
                         .arg(c.setup.min)
                         .arg(c.setup.max)
                         .arg(c.setup.text)
                         .arg(c.increment)
                         .arg(static_cast<int>(c.how))
                         .toStdString());
        ProbeSpinEdit spin;
        // The size is fixed before the control is shown, so that the arrow buttons have an area to
        // click by the time their centres are worked out.
        spin.resize(60, 22);
        Prepare(spin, c.setup);
        spin.SetIncrement(c.increment);
        spin.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&spin));
        QSignalSpy changes(&spin, &TCSpinEdit::OnChange);
        DoStep(spin, c.how);
        EXPECT_EQ(spin.Text(), c.textAfter);
        EXPECT_EQ(changes.count(), c.changes);
    }
}

TEST(SpinEditTest, ArrowsDrawEnabledAtTheBoundsAndTheControlGreysWhenDisabled)
{
    ProbeSpinEdit spin;
    Prepare(spin, {0, 10, "10"});
    // The text is at MaxValue, where a plain Qt spin box would switch its up arrow off. Both flags
    // must stay set here, as they decide how the arrows are drawn.
    EXPECT_EQ(spin.Option().stepEnabled, QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled);
    EXPECT_TRUE(spin.Option().state & QStyle::State_Enabled);

    spin.resize(60, 22);
    spin.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spin));
    // Taken before the control is disabled and at the same size as the second picture, so that a
    // difference can only come from the look of the control.
    const QImage enabledLook = spin.grab().toImage();
    spin.setEnabled(false);
    EXPECT_FALSE(spin.Option().state & QStyle::State_Enabled);
    EXPECT_NE(spin.grab().toImage(), enabledLook);
    // A disabled control takes no input.
    spin.SetText("5");
    // The text was set to "5", in the middle of the range, because at "10" a step up would be
    // clamped to the same text and a control that still took input would go unnoticed. The spy
    // comes after that write so as not to count it.
    QSignalSpy changes(&spin, &TCSpinEdit::OnChange);
    QTest::keyClick(&spin, Qt::Key_Up);
    QTest::mouseClick(&spin, Qt::LeftButton, {}, spin.ButtonCentre(QStyle::SC_SpinBoxUp));
    EXPECT_EQ(spin.Text(), "5");
    EXPECT_EQ(changes.count(), 0);
}

TEST(SpinEditTest, TypingAcceptsAnyTextAndEachChangeFiresOnce)
{
    SpinForm form;
    ShowActive(form.window);
    form.spin->setFocus();
    // Starts from an empty text so that the typed characters make up the whole of it, and the spy
    // is attached only afterwards. Four characters then mean four changes, with "x" and "."
    // accepted like digits.
    Prepare(*form.spin, {0, 10, ""});
    QSignalSpy changes(form.spin, &TCSpinEdit::OnChange);
    QTest::keyClicks(form.spin, "12x.");
    EXPECT_EQ(form.spin->Text(), "12x.");
    EXPECT_EQ(changes.count(), 4);
    QTest::keyClick(form.spin, Qt::Key_Backspace);
    EXPECT_EQ(form.spin->Text(), "12x");
    EXPECT_EQ(changes.count(), 5);
    // Keys that leave the text as it is are no change.
    QTest::keyClick(form.spin, Qt::Key_Left);
    QTest::keyClick(form.spin, Qt::Key_Shift);
    EXPECT_EQ(changes.count(), 5);
    // A program write of another text is one change as well.
    form.spin->SetText("3");
    EXPECT_EQ(changes.count(), 6);
}

// Leaving reads the value and writes it back only if it is outside the bounds. With Min 0 and Max
// -1, a text of "0" is above the maximum and becomes "-1". An empty text with Min 3 is reset to
// "3" by the read, which is in range, so there is no second change.
TEST(SpinEditTest, LeavingPullsATypedNumberIntoRangeAndLeavesEverythingElseAlone)
{
    struct Case {
        SpinSetup setup;
        QString textAfter;
        int changes;
    };
    const Case cases[] = {
        {{0, 10, "12"}, "10", 1},
        {{0, 10, "-3"}, "0", 1},
        {{0, -1, "0"}, "-1", 1},
        {{0, -1, "5"}, "-1", 1},
        // Within range, or with equal bounds, the text is left as typed:
        // Qt must not normalise it behind the control's back.
        {{0, 10, "7"}, "7", 0},
        {{0, 10, "007"}, "007", 0},
        {{0, 10, "+7"}, "+7", 0},
        {{0, 0, "99"}, "99", 0},
        {{0, 0, "-99"}, "-99", 0},
        // Not a number: the read resets it to MinValue, which is in range.
        {{0, 10, "x"}, "0", 1},
        {{3, 10, ""}, "3", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("min %1 max %2 text '%3'").arg(c.setup.min).arg(c.setup.max).arg(c.setup.text).toStdString());
        SpinForm form;
        ShowActive(form.window);
        Prepare(*form.spin, c.setup);
        // The focus is given before the spy is attached, so that only what happens on leaving is
        // counted. The same call inside TabAway then changes nothing, since the control already
        // has the focus.
        form.spin->setFocus(Qt::TabFocusReason);
        QSignalSpy changes(form.spin, &TCSpinEdit::OnChange);
        TabAway(*form.spin, *form.other);
        EXPECT_EQ(form.spin->Text(), c.textAfter);
        EXPECT_EQ(changes.count(), c.changes);
    }
}

TEST(SpinEditTest, APopupTakingTheFocusIsNotLeaving)
{
    TCSpinEdit spin;
    Prepare(spin, {0, 10, "12"});
    // The event is made by hand and sent to the control, so no real popup is needed. The text is
    // above MaxValue on purpose: had this counted as leaving, it would read "10" afterwards.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&spin, &popup);
    EXPECT_EQ(spin.Text(), "12");
}

TEST(SpinEditTest, EnterPressesTheDialogsDefaultButtonWithTheTextAsTyped)
{
    QDialog dialog;
    auto* spin = new TCSpinEdit(&dialog);
    auto* ok = new QPushButton("OK", &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(spin);
    layout->addWidget(ok);
    ok->setDefault(true);
    Prepare(*spin, {0, 10, "12"});
    QString textAtClick;
    // The text is taken inside the click, before accept closes the dialog, because that is the
    // moment a real OK handler would read it. It is still "12" although MaxValue is 10: Enter does
    // not move the focus and so does not pull the number into range.
    QObject::connect(ok, &QPushButton::clicked, [&] {
        textAtClick = spin->Text();
        dialog.accept();
    });

    // The watch has to be set up before exec, which blocks in its own event loop until the dialog
    // closes. The callback runs inside that loop and ends it by pressing Enter.
    auto watch = testgui::WhenModal([&](QWidget*) {
        spin->setFocus(Qt::TabFocusReason);
        QTest::keyClick(spin, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(watch->Ran());
    EXPECT_EQ(textAtClick, "12");
}

// ---------------------------------------------------------------- list box

// A list box of five lines and a second control, in an active window.
struct ListForm {
    // The window comes first since both controls are created as its children and are deleted with
    // it.
    QWidget window;
    TListBox* list = new TListBox(&window);
    QLineEdit* other = new QLineEdit(&window);

    ListForm()
    {
        window.resize(300, 160);
        // Fixed geometry instead of a layout keeps the rows where the mouse tests expect them.
        // Five lines of 13 pixels take 65 of the 106 pixels, which leaves free space under the
        // last line for clicks that hit no line.
        list->setGeometry(0, 0, 300, 106);
        other->setGeometry(0, 120, 300, 22);
        for (const char* line : {"zero", "one", "two", "three", "four"})
            list->Add(line);
        // The waiting is done in a helper because ASSERT macros return from the function they
        // stand in and cannot be used in a constructor. The lines are in place before the window
        // is shown.
        ShowActive(window);
    }

    // visualRect answers in the coordinates of the viewport, not of the list with its frame, so
    // mouse events at this point must be sent to the viewport, as Click does.
    QPoint LineCentre(int row) const { return list->visualRect(list->model()->index(row, 0)).center(); }
    void Click(int row, Qt::KeyboardModifiers mods = {}) const
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, LineCentre(row));
    }
};

TEST(ListBoxTest, HoldsLinesAndKeepsTheSelectionWhenALineIsReplaced)
{
    // The box is not shown: its lines, selection and model must work without a window.
    TListBox list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.Add("a"), 0);
    EXPECT_EQ(list.Add("b"), 1);
    EXPECT_EQ(list.Add("c"), 2);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Line(1), "b");
    EXPECT_EQ(list.model()->index(1, 0).data().toString(), "b");

    list.SetItemIndex(1);
    list.SetLine(1, "B");
    EXPECT_EQ(list.Line(1), "B");
    EXPECT_EQ(list.model()->index(1, 0).data().toString(), "B");
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_FALSE(list.model()->flags(list.model()->index(1, 0)) & Qt::ItemIsEditable);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
    // Numbering starts at 0 again after Clear, and the new line at the old position must not
    // become selected by itself.
    EXPECT_EQ(list.Add("again"), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
}

TEST(ListBoxTest, SetLinesReplacesEverythingWithOneResetAndNoSelection)
{
    TListBox list;
    list.Add("old");
    list.SetItemIndex(0);
    // Both spies are attached after the first Add, so they see SetLines only. One reset and no
    // inserted rows mean the view is told once about 100000 lines and not once for each.
    QSignalSpy resets(list.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(list.model(), &QAbstractItemModel::rowsInserted);
    QStringList lines;
    for (int i = 0; i < 100000; ++i)
        lines << QString("line %1").arg(i);
    list.SetLines(lines);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(list.Count(), 100000);
    EXPECT_EQ(list.Line(99999), "line 99999");
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_FALSE(list.currentIndex().isValid());
}

TEST(ListBoxTest, ProgramSelectionNeverClicksAndKeepsCurrentInStep)
{
    ListForm form;
    QSignalSpy clicks(form.list, &TListBox::OnClick);
    for (int i : {2, 0, 4}) {
        form.list->SetItemIndex(i);
        EXPECT_EQ(form.list->ItemIndex(), i);
        EXPECT_EQ(form.list->currentIndex().row(), i);
    }
    for (int none : {-1, 5, 99}) {
        form.list->SetItemIndex(3);
        form.list->SetItemIndex(none);
        EXPECT_EQ(form.list->ItemIndex(), -1);
        EXPECT_FALSE(form.list->currentIndex().isValid());
    }
    EXPECT_EQ(clicks.count(), 0);
}

TEST(ListBoxTest, EveryLineIsThirteenPixelsAndLongLinesAreNotCutShort)
{
    ListForm form;
    form.list->SetLines({"a", "a much longer line than the first one, wider than the box itself", "c"});
    for (int row = 0; row < 3; ++row) {
        const QRect r = form.list->visualRect(form.list->model()->index(row, 0));
        // The rows follow each other without gaps: the tops are 0, 13 and 26. The right edge of a
        // QRect is inclusive, so a row that fills a viewport of width w ends at w - 1.
        EXPECT_EQ(r.height(), 13);
        EXPECT_EQ(r.top(), 13 * row);
        // Every line has the whole width of the box, not that of line 0.
        EXPECT_GE(r.right(), form.list->viewport()->width() - 1);
    }
}

TEST(ListBoxTest, MouseClicksOnLinesClickOncePerClickAndNothingElseMovesTheSelection)
{
    ListForm form;
    // One spy counts through the whole test, so each expected number below is the running total
    // and depends on all the steps before it.
    QSignalSpy clicks(form.list, &TListBox::OnClick);
    form.Click(2);
    EXPECT_EQ(form.list->ItemIndex(), 2);
    EXPECT_EQ(form.list->currentIndex().row(), 2);
    EXPECT_EQ(clicks.count(), 1);

    // The line already selected: a click all the same.
    form.Click(2);
    EXPECT_EQ(form.list->ItemIndex(), 2);
    EXPECT_EQ(clicks.count(), 2);

    // Ctrl would deselect in Qt; the list keeps its line.
    form.Click(2, Qt::ControlModifier);
    EXPECT_EQ(form.list->ItemIndex(), 2);
    EXPECT_EQ(clicks.count(), 3);

    form.Click(4);
    EXPECT_EQ(form.list->ItemIndex(), 4);
    EXPECT_EQ(clicks.count(), 4);

    // A double click is two clicks. (Sent to the window, so that Qt turns
    // it into press, release, press, double click, release as for a user.)
    QTest::mouseDClick(form.window.windowHandle(), Qt::LeftButton, {},
                       form.list->viewport()->mapTo(&form.window, form.LineCentre(1)));
    // The two clicks bring the total from 4 to 6. The position was mapped from the viewport to the
    // window, since the event goes to the window handle and not to the list.
    EXPECT_EQ(form.list->ItemIndex(), 1);
    EXPECT_EQ(clicks.count(), 6);
    form.Click(4);
    EXPECT_EQ(clicks.count(), 7);

    // Dragging with the button held moves the selection, a click for each
    // line reached.
    QTest::mousePress(form.list->viewport(), Qt::LeftButton, {}, form.LineCentre(0));
    QTest::mouseMove(form.list->viewport(), form.LineCentre(1));
    QTest::mouseMove(form.list->viewport(), form.LineCentre(3));
    QTest::mouseRelease(form.list->viewport(), Qt::LeftButton, {}, form.LineCentre(3));
    EXPECT_EQ(form.list->ItemIndex(), 3);
    EXPECT_EQ(clicks.count(), 10);
    // Off the lines it stays where it was.
    QTest::mousePress(form.list->viewport(), Qt::LeftButton, {}, form.LineCentre(3));
    QTest::mouseMove(form.list->viewport(), QPoint(20, form.LineCentre(4).y() + 20));
    QTest::mouseRelease(form.list->viewport(), Qt::LeftButton, {}, QPoint(20, form.LineCentre(4).y() + 20));
    EXPECT_EQ(form.list->ItemIndex(), 3);
    EXPECT_EQ(clicks.count(), 11);
    form.Click(4);
    EXPECT_EQ(clicks.count(), 12);

    // Below the last line, and with the right button: no choice.
    const QPoint below(20, form.LineCentre(4).y() + 20);
    QTest::mouseClick(form.list->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseClick(form.list->viewport(), Qt::RightButton, {}, form.LineCentre(1));
    EXPECT_EQ(form.list->ItemIndex(), 4);
    EXPECT_EQ(clicks.count(), 12);
}

TEST(ListBoxTest, KeysThatMoveTheSelectionClickOnceEach)
{
    // A row of the table: the line selected at first, the key, and the line expected afterwards.
    // All five lines fit on one page, so the page keys go straight to the first or last line.
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    const Case cases[] = {
        {1, Qt::Key_Down, 2},  {1, Qt::Key_Up, 0},      {1, Qt::Key_End, 4},     {3, Qt::Key_Home, 0},
        {0, Qt::Key_PageDown, 4}, {4, Qt::Key_PageUp, 0}, {4, Qt::Key_Down, 4}, {0, Qt::Key_Up, 0},
        {0, Qt::Key_T, 2}, // typing a line's first letter chooses it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("from %1 key %2").arg(c.from).arg(c.key).toStdString());
        ListForm form;
        form.list->setFocus(Qt::TabFocusReason);
        form.list->SetItemIndex(c.from);
        QSignalSpy clicks(form.list, &TListBox::OnClick);
        QTest::keyClick(form.list, c.key);
        EXPECT_EQ(form.list->ItemIndex(), c.to);
        EXPECT_EQ(form.list->currentIndex().row(), c.to);
        EXPECT_EQ(clicks.count(), c.to != c.from ? 1 : 0);
    }
}

TEST(ListBoxTest, CtrlSpaceDoesNotTakeTheSelectionAway)
{
    ListForm form;
    form.list->setFocus(Qt::TabFocusReason);
    form.list->SetItemIndex(3);
    // In Qt's item views Ctrl+Space toggles the current line, which would leave nothing selected
    // here.
    QTest::keyClick(form.list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(form.list->ItemIndex(), 3);
}

TEST(ListBoxTest, TabbingInSelectsNothingAndLeavingSignalsExit)
{
    ListForm form;
    // The other control gets the focus before the spies are attached. The list may have had it
    // since the window was shown, and leaving it now must not count as an exit.
    form.other->setFocus(Qt::TabFocusReason);
    QSignalSpy exits(form.list, &TListBox::OnExit);
    QSignalSpy clicks(form.list, &TListBox::OnClick);
    TabAway(*form.list, *form.other);
    // Qt item views make the first line current when they get the focus without having a current
    // one. That must not turn into a selection or a click here.
    EXPECT_EQ(form.list->ItemIndex(), -1);
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(clicks.count(), 0);

    // The click also gives the focus to the list, so the next line is a real second leaving. The
    // chosen line stays selected after it.
    form.Click(1);
    form.other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(exits.count(), 2);
    EXPECT_EQ(form.list->ItemIndex(), 1);

    // A popup or another window taking the focus is not leaving the list.
    for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        // The focus events are made by hand to get exactly these reasons, and the count of 2 must
        // hold after both.
        QFocusEvent away(QEvent::FocusOut, reason);
        QApplication::sendEvent(form.list, &away);
    }
    EXPECT_EQ(exits.count(), 2);
}

TEST(ListBoxTest, AMillionLinesLoadAndScrollToTheEnd)
{
    // How fast this is lives in the benchmark; here only that it works.
    ListForm form;
    QStringList lines;
    // Room for all the lines is taken at once, so the list of strings does not have to grow over
    // and over while it is filled.
    lines.reserve(1000000);
    for (int i = 0; i < 1000000; ++i)
        lines << QString("#%1 X=%1 Z=%1 H=90 object").arg(i);
    form.list->SetLines(lines);
    form.list->scrollToBottom();
    // Lets the view finish pending layout and scrolling before it is asked where the last line is.
    // At 13 pixels each, a million lines are 13 million pixels high, which fits an int with plenty
    // to spare.
    QApplication::processEvents();
    const QRect last = form.list->visualRect(form.list->model()->index(999999, 0));
    EXPECT_TRUE(form.list->viewport()->rect().intersects(last));
}

TEST(ListBoxTest, LineSourceMakesOnlyTheLinesAskedForAndKeepsStoredOnes)
{
    ListForm form;
    // Counts how often the source is asked for a line, which is the point of the test: the text of
    // a row is to be made when it is needed and not in advance.
    int made = 0;
    form.list->SetItemIndex(-1);
    form.list->SetLineSource(100000, [&made](int row) {
        ++made;
        return QString("line %1").arg(row);
    });
    // Gives the list a chance to paint, which is when it asks for the rows on show. The box of 106
    // pixels has room for about 8 of them, so the limit of 1000 below is loose but still far from
    // 100000.
    QApplication::processEvents();
    EXPECT_EQ(form.list->Count(), 100000);
    EXPECT_LT(made, 1000); // only rows on show were made
    EXPECT_EQ(form.list->Line(99999), "line 99999");
    EXPECT_EQ(form.list->ItemIndex(), -1);

    // Add and SetLine keep their own text, with the selection.
    EXPECT_EQ(form.list->Add("added"), 100000);
    // The added line came after the rows 0 to 99999 of the source and so has index 100000. Row 5
    // does belong to the source, and its edited text must from now on win over what the source
    // would make.
    form.list->SetItemIndex(5);
    form.list->SetLine(5, "edited");
    EXPECT_EQ(form.list->Line(5), "edited");
    EXPECT_EQ(form.list->model()->index(100000, 0).data().toString(), "added");
    EXPECT_EQ(form.list->ItemIndex(), 5);

    // A new source or Clear drops them and the selection.
    form.list->SetLineSource(3, [](int row) { return QString::number(row); });
    EXPECT_EQ(form.list->Line(2), "2");
    EXPECT_EQ(form.list->ItemIndex(), -1);
    form.list->Clear();
    EXPECT_EQ(form.list->Count(), 0);
}

// ---------------------------------------------------------------- prompts

class PromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seam and the application name are shared by the whole process, so both are put back
        // around each test. The seam is cleared here as well as in TearDown, so that answers set
        // elsewhere cannot reach a prompt test.
        platform::PromptSeam::Reset();
        savedName_ = QApplication::applicationName();
        // Set to a known name because the message box is expected to show it as its title. The old
        // name is saved first, and before the ASSERT below, since TearDown restores it even if
        // SetUp fails.
        QApplication::setApplicationName("Tessera Editor");
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override
    {
        // Tests give the seam lambdas that refer to their own local variables. These are gone when
        // the test body ends, so the lambdas have to be dropped before another prompt is asked.
        platform::PromptSeam::Reset();
        QApplication::setApplicationName(savedName_);
    }

    // Makes an empty file in the test's own directory and returns its path. The file is closed
    // when the local QFile goes. The check is an EXPECT because ASSERT macros cannot be used in a
    // function that returns a value.
    QString Touch(const QString& name) const
    {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }

    // The file names the dialog lists in dir_, once its model has read them.
    static QStringList ListedNames(QFileDialog& dialog, const QString& dir, int atLeast)
    {
        // Qt's own file dialog keeps such a model as a child. It reads directories in the
        // background, which is why the rows are waited for below and not simply counted.
        auto* model = dialog.findChild<QFileSystemModel*>();
        if (!model) {
            ADD_FAILURE() << "the file dialog has no file system model";
            return {};
        }
        const QModelIndex root = model->index(dir);
        // Waiting for atLeast rows alone would miss a file that should have been filtered out but
        // arrives later. The pause after it gives such a row time to show up in the result.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) >= atLeast; }, 3000));
        QTest::qWait(100); // let late rows in, should there be any
        QStringList names;
        for (int row = 0; row < model->rowCount(root); ++row)
            names << model->index(row, 0, root).data().toString();
        // The sort is by character code, capitals first, so the expected lists read "map.BIN",
        // "map.Bin", "map.bin".
        names.sort();
        return names;
    }

    // Each test has its own fixture object and with it a new empty directory, which is removed
    // with its files when the fixture goes.
    QTemporaryDir dir_;
    QString savedName_;
};

TEST_F(PromptTest, SeamAnswersInsteadOfDialogs)
{
    QStringList messages;
    QList<std::pair<bool, QString>> asked;
    platform::PromptSeam::SetMessageSink([&](const QString& text) { messages << text; });
    // Notes what it was asked and answers by kind: a path for opening, no file for saving. The
    // return type is written out because the two return statements have different types and it
    // could not be deduced.
    platform::PromptSeam::SetFileAnswer([&](bool save, const QString& proposed) -> std::optional<QString> {
        asked.append({save, proposed});
        if (save)
            return std::nullopt;
        return QString("/maps/picked.BIN");
    });
    // Should a real dialog appear in spite of the seam, this closes it, so the test fails at the
    // check of Ran below instead of hanging in the dialog.
    auto noDialog = testgui::MaybeWhenModal([](QWidget* modal) { testgui::CloseModal(modal); }, 200);

    platform::ShowMessage("Unexpected EOF");
    EXPECT_EQ(platform::PromptOpenFile(nullptr), QString("/maps/picked.BIN"));
    EXPECT_EQ(platform::PromptSaveFile(nullptr, "/maps/old.bin"), std::nullopt);

    EXPECT_EQ(messages, QStringList{"Unexpected EOF"});
    // Asserted, because the two lines below index into the list. Opening is asked with an empty
    // proposal, saving with the path that was passed in.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], std::make_pair(false, QString()));
    EXPECT_EQ(asked[1], std::make_pair(true, QString("/maps/old.bin")));
    EXPECT_FALSE(noDialog->Ran());
}

TEST_F(PromptTest, MessageIsARealModalBoxWithTheTextAsGivenAndOnlyOk)
{
    // The tag, the entity, the line break and the percent sign would each come out changed if the
    // text were taken as rich text or as a format.
    const QString text = "This template is used by keyplace number 3 <b>&amp;</b>\n100%";
    auto watch = testgui::WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // An ASSERT in the callback leaves only the callback. ShowMessage would then still be
        // waiting, and it is the watch that closes a window left open.
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Tessera Editor");
        EXPECT_EQ(box->text(), text);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
    });
    platform::ShowMessage(text);
    // Together these show that the checks in the callback really ran, and that the box was closed
    // by its OK button and not by the watch.
    EXPECT_TRUE(watch->Ran());
    EXPECT_FALSE(watch->TimedOut());
}

TEST_F(PromptTest, OpenDialogListsBinFilesOfAnyCaseAndAcceptsANewName)
{
    // Three spellings of the extension and three names that must stay hidden: "mapbin" has no dot
    // and "map.bin.bak" ends in something else. The three spellings are separate files only on a
    // file system that tells case apart.
    for (const char* name : {"map.BIN", "map.bin", "map.Bin", "notes.txt", "mapbin", "map.bin.bak"})
        Touch(name);
    auto watch = testgui::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // This mode lets a name through that does not exist yet, even though the dialog is for
        // opening. With the default suffix, the typed "fresh" comes back as "fresh.bin".
        EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dialog->defaultSuffix(), "bin");
        // The object name is the one Qt gives the type list in its own dialog. A native dialog of
        // the platform would have no such child.
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->count(), 1);
        EXPECT_EQ(types->currentText(), "Tessera");

        dialog->setDirectory(dir_.path());
        EXPECT_EQ(ListedNames(*dialog, dir_.path(), 3), (QStringList{"map.BIN", "map.Bin", "map.bin"}));

        // A name that does not exist, typed without extension.
        testgui::AcceptFileDialog(dialog, dir_.filePath("fresh"));
    });
    EXPECT_EQ(platform::PromptOpenFile(nullptr), dir_.filePath("fresh.bin"));
    EXPECT_TRUE(watch->Ran());
}

TEST_F(PromptTest, SaveDialogStartsAtTheProposedFileAndReplacesWithoutAsking)
{
    Touch("notes.txt");
    // The extension is in capitals to show that the path comes back as proposed, without a second
    // ".bin" added to it.
    const QString proposed = Touch("old.BIN");
    // Declared outside the callback because it is asked only after the dialog has closed.
    std::unique_ptr<testgui::ModalWatch> confirmation;
    auto watch = testgui::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->defaultSuffix(), "bin");
        EXPECT_EQ(dialog->selectedFiles(), QStringList{proposed});
        // No filter: every file shows.
        EXPECT_EQ(ListedNames(*dialog, dir_.path(), 2), (QStringList{"notes.txt", "old.BIN"}));
        // Armed before the dialog is accepted, since a question about replacing would come up
        // during the accept and block there. If one does appear it is closed, and the check at the
        // end reports it.
        confirmation = testgui::MaybeWhenModal([](QWidget* box) { testgui::CloseModal(box); });
        testgui::AcceptFileDialog(dialog, proposed);
    });
    EXPECT_EQ(platform::PromptSaveFile(nullptr, proposed), proposed);
    EXPECT_TRUE(watch->Ran());
    // Still null if the callback stopped early at its own ASSERT, so this has to come before the
    // pointer is used.
    ASSERT_NE(confirmation, nullptr);
    EXPECT_FALSE(confirmation->Ran()) << "the save dialog asked before replacing";
}

TEST_F(PromptTest, CancelGivesNoFile)
{
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        auto watch = testgui::WhenModal([](QWidget* modal) {
            ASSERT_NE(qobject_cast<QFileDialog*>(modal), nullptr);
            testgui::CloseModal(modal);
        });
        // Cancelling must give nullopt and not an empty path, so that a caller can tell by the
        // optional alone that there is no file.
        const std::optional<QString> answer =
            save ? platform::PromptSaveFile(nullptr, QString()) : platform::PromptOpenFile(nullptr);
        EXPECT_EQ(answer, std::nullopt);
        EXPECT_TRUE(watch->Ran());
    }
}

// ---------------------------------------------------------------- modal helper

TEST(WidgetsModalHelperTest, ReachesANestedModalThroughASecondWatch)
{
    QDialog outer;
    QString innerTitle;
    // Lives outside the outer callback, so that it can still be asked whether it ran once both
    // windows are closed.
    std::unique_ptr<testgui::ModalWatch> inner;
    auto watch = testgui::WhenModal([&](QWidget* modal) {
        EXPECT_EQ(modal, &outer);
        // The second watch is set up before nested.exec, which blocks the outer callback until the
        // box is closed. Only then is the outer dialog accepted, so the windows close from the
        // inside out.
        inner = testgui::WhenModal([&](QWidget* box) {
            innerTitle = box->windowTitle();
            testgui::CloseModal(box);
        });
        QMessageBox nested(QMessageBox::NoIcon, "nested", "text", QMessageBox::Ok, &outer);
        nested.exec();
        outer.accept();
    });
    EXPECT_EQ(outer.exec(), QDialog::Accepted);
    EXPECT_TRUE(watch->Ran());
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->Ran());
    EXPECT_EQ(innerTitle, "nested");
}

TEST(WidgetsModalHelperTest, FailsFastWhenNoModalComesOrOneIsLeftOpen)
{
    // The macro runs the block and expects exactly one non-fatal failure containing the given
    // text, which it then takes out of the results. If one of the EXPECT lines in the block failed
    // too, there would be two and the test would fail.
    EXPECT_NONFATAL_FAILURE(
        {
            auto watch = testgui::WhenModal([](QWidget*) {}, 100);
            EXPECT_FALSE(watch->Wait());
            EXPECT_TRUE(watch->TimedOut());
        },
        "no modal window appeared");

    // The callback runs but does not close the dialog, so exec would wait for ever. The watch
    // reports this and closes it, which gives Rejected, with both Ran and TimedOut true.
    EXPECT_NONFATAL_FAILURE(
        {
            QDialog left;
            auto watch = testgui::WhenModal([](QWidget*) {}, 200);
            EXPECT_EQ(left.exec(), QDialog::Rejected); // returns: closed by the watch
            EXPECT_TRUE(watch->Ran());
            EXPECT_TRUE(watch->TimedOut());
        },
        "still open");

    EXPECT_NONFATAL_FAILURE(
        {
            QDialog outer;
            auto watch = testgui::WhenModal(
                [&](QWidget*) {
                    // Here the callback itself is stuck in a second modal window for which no
                    // watch was set up. Once the guard has closed it, the callback goes on and
                    // accepts the outer dialog, hence Accepted together with TimedOut.
                    QMessageBox unexpected;
                    unexpected.exec(); // returns: closed by the watch's guard
                    outer.accept();
                },
                200);
            EXPECT_EQ(outer.exec(), QDialog::Accepted);
            EXPECT_TRUE(watch->TimedOut());
        },
        "unexpected modal window QMessageBox");
}

// ---------------------------------------------------------------- form font

struct DesignedCaption {
    const char* text;
    // The most pixels the caption may take. A width of exactly this value still fits.
    int width;
};

// The first entry, with its 101 pixels, is used again as a plain number in the drawing test below,
// so the two have to be changed together.
constexpr DesignedCaption kDesignedCaptions[] = {
    {"Approximation object:", 101}, {"Template number:", 85}, {"Route object:", 64}, {"3D Objects:", 56},
    {"Heading:", 43},               {"Template", 44},         {"Object :", 37},
    // A group box caption: the box is 705 wide, less its frame and indent.
    {"City/Keysite placement", 680},
};

// Uses EXPECT so that one run names every caption that is too wide, with the family really in use
// and not just the one asked for.
void ExpectCaptionsFit(const QFont& font)
{
    const QFontMetrics metrics(font);
    for (const DesignedCaption& c : kDesignedCaptions) {
        EXPECT_LE(metrics.horizontalAdvance(c.text), c.width)
            << c.text << " in " << QFontInfo(font).family().toStdString() << " " << font.pixelSize() << " px";
    }
}

// True only if both files are there. The font tests ask for particular families only in that case,
// and on other machines check just size and fit.
const bool kWineFonts = QFile::exists("/usr/share/wine/fonts/ms_sans_serif.ttf") &&
                        QFile::exists("/usr/share/wine/fonts/tahoma.ttf");

TEST(FontTest, InstalledFormFontFitsTheDesignedCaptions)
{
    // The application font is shared by the whole process, so it is saved and put back at the end
    // for the tests that follow.
    const QFont saved = QApplication::font();
    platform::InstallFormFont(*qApp);
    const QFont font = QApplication::font();
    // QFontInfo names the font that Qt really found, whereas QFont would only repeat the name
    // asked for.
    EXPECT_EQ(QFontInfo(font).family(), platform::FormFontFamily());
    EXPECT_EQ(font.pixelSize(), platform::FormFontPixelSize());
    ExpectCaptionsFit(font);
    // A label shows it unless told otherwise.
    EXPECT_EQ(QLabel().font(), font);
    if (kWineFonts && qApp->devicePixelRatio() == 1.0) {
        EXPECT_EQ(platform::FormFontFamily(), "MS Sans Serif");
        EXPECT_EQ(platform::FormFontPixelSize(), 11);
    }
    QApplication::setFont(saved);
}

TEST(FontTest, ChoiceDependsOnTheFontsAtHandAndTheScale)
{
    platform::InstallFormFont(*qApp); // adds the font files, if present
    const QFont saved = QApplication::font();
    struct Case {
        QStringList families;
        qreal ratio;
        QString expected; // empty: whatever the fallback is
    };
    const QStringList wine{"MS Sans Serif", "Tahoma"};
    const Case cases[] = {
        {wine, 1.0, kWineFonts ? "MS Sans Serif" : ""},
        // The bitmap strikes do not scale: Tahoma beyond 100%.
        {wine, 1.25, kWineFonts ? "Tahoma" : ""},
        {wine, 2.0, kWineFonts ? "Tahoma" : ""},
        {{"No Such Family"}, 1.0, ""},
        {{"No Such Family"}, 2.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 at %2").arg(c.families.join(",")).arg(c.ratio).toStdString());
        const QFont font = platform::ChooseFormFont(c.families, c.ratio);
        const QString family = QFontInfo(font).family();
        // Without an expected family the check is skipped, but the limits below still hold for
        // whatever font was chosen: 8 to 11 pixels, and all the designed captions must fit.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(family, c.expected);
        }
        EXPECT_NE(family, "No Such Family");
        EXPECT_GE(font.pixelSize(), 8);
        EXPECT_LE(font.pixelSize(), 11);
        ExpectCaptionsFit(font);
    }
    QApplication::setFont(saved);
}

// The rows of ink a caption leaves, in logical pixels, drawn at ratio.
struct Ink {
    // The defaults stand for no ink at all: no rightmost column and no height.
    qreal right = -1;
    qreal height = 0;
};

Ink InkOf(const QFont& font, const QString& text, qreal ratio)
{
    // The image is 200 by 30 logical pixels, so at ratio 1.5 it has 300 by 45 real ones. With the
    // ratio set on the image, the painter takes the font and the position in logical pixels.
    QImage image(int(200 * ratio), int(30 * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read. The text starts at the left
        // edge with its baseline at 20, which leaves 10 pixels for what hangs below.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(0, 20), text);
    }
    // The edges start outside the image on the wrong side, so the first dark pixel sets them all.
    // Only pixels darker than middle grey count as ink, which leaves out the faint edges of
    // smoothed letters.
    int right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (bottom < 0)
        return {};
    // Positions count from 0 and include the last pixel, hence the + 1. At ratio 2, a right edge
    // of 199 gives 100 logical pixels, and rows 20 to 39 give a height of 10.
    return {(right + 1) / ratio, (bottom - top + 1) / ratio};
}

// Runs at whatever scale the process has; the test below reruns it scaled.
TEST(FontRenderTest, FormFontDrawsFullSizeWithinTheDesignedWidth)
{
    const QFont saved = QApplication::font();
    platform::InstallFormFont(*qApp);
    const QFont font = QApplication::font();
    const qreal ratio = qApp->devicePixelRatio();
    const QString caption = "Approximation object:";
    const Ink scaled = InkOf(font, caption, ratio);
    const Ink plain = InkOf(font, caption, 1.0);
    // If nothing was drawn, both heights would be 0 and the comparison below would pass without
    // meaning anything.
    ASSERT_GT(plain.height, 0);
    EXPECT_LE(scaled.right, 101.0) << "at ratio " << ratio;
    // Unscaled bitmap strikes would come out at 1/ratio of the height.
    EXPECT_NEAR(scaled.height, plain.height, 1.5) << platform::FormFontFamily().toStdString() << " at ratio " << ratio;
    QApplication::setFont(saved);
}

TEST(FontTest, FormFontFitsAndDrawsFullSizeAtScaleFactors)
{
    for (const char* factor : {"1", "1.5", "2"}) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + factor);
        // Qt reads the scale factor when the application object is created, so it cannot be
        // changed in this process. The test program starts itself again with a different
        // environment for each factor.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_SCALE_FACTOR", factor);
        // The child draws without a display, and the rest of its environment is a copy of this
        // process's own.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter picks only the drawing test. It is in a suite with a name of its own so that
        // the child does not run this test as well and start children without end.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FontRenderTest.*"});
        ASSERT_TRUE(child.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code is also 0 when the filter matches no test, so the output must show that
        // one ran. A second test in that suite would change this text to "2 tests" and the check
        // would have to follow.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

} // namespace
