// The spin edit: reading and writing its text, its bounds, the steps of its
// arrows and keys, typing, leaving it, and Enter in a dialog.

#include "WidgetDriver.h"

namespace {

using testgui::ShowActive;
using testgui::TabAway;

// A spin edit with a second control to take the focus, in an active window.
struct SpinForm {
    // Declared first because the initialisers below pass its address as the parent. Qt then owns
    // both controls, so they go with the window and need no delete here.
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

// What a case sets up before it acts. The bounds may be equal or reversed on purpose, as in {0,
// -1} or {5, 0}, since the control gives each a defined result.
struct SpinSetup {
    int32_t min;
    int32_t max;
    QString text;
};

// The text goes in last and is not pulled into range: {0, 10, "12"} leaves "12" standing. Tests
// that count OnChange attach their spy after this call, so that the changes made here stay out of
// the count.
void Prepare(TCSpinEdit& spin, const SpinSetup& s)
{
    spin.SetMinValue(s.min);
    spin.SetMaxValue(s.max);
    spin.SetText(s.text);
}

TEST(SpinEditTest, StartsAtZeroWithZeroRangeAndUnitIncrement)
{
    // Both bounds start equal, which the write cases below treat as no bounds at all, so a fresh
    // control accepts any number until its bounds are set.
    TCSpinEdit spin;
    EXPECT_EQ(spin.Text(), "0");
    EXPECT_EQ(spin.MinValue(), 0);
    EXPECT_EQ(spin.MaxValue(), 0);
    EXPECT_EQ(spin.Increment(), 1);
    EXPECT_EQ(spin.Value(), 0);
}

// Anything that does not parse whole as a 32-bit integer is replaced by MinValue. "12" lies
// outside 3 to 5 and is still returned as 12, while "2147483648", one more than INT32_MAX, counts
// as no number and becomes 3.
TEST(SpinEditTest, ReadingTakesDecimalIntegersAsTypedAndResetsAnythingElseToMin)
{
    struct Case {
        QString text;
        int32_t value;
        QString textAfter;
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
        QSignalSpy changes(&spin, &TCSpinEdit::OnChange);
        // The value has to be read before the text is checked, because the read itself rewrites
        // the text. In the other order "abc" would still be standing.
        EXPECT_EQ(spin.Value(), c.value);
        EXPECT_EQ(spin.Text(), c.textAfter);
        EXPECT_EQ(changes.count(), c.changes);
    }
}

// The new text must be in place before OnChange fires. The handler's own Value() then parses "0"
// and fires nothing, where the old "x" would reset again and call the handler without end.
TEST(SpinEditTest, ResetFiresOnChangeBeforeTheReadReturnsAndMayBeReadAgainInside)
{
    TCSpinEdit spin;
    Prepare(spin, {0, 10, "x"});
    QStringList seenTexts;
    QList<int32_t> innerValues;
    QObject::connect(&spin, &TCSpinEdit::OnChange, [&] {
        seenTexts << spin.Text();
        innerValues << spin.Value();
    });
    EXPECT_EQ(spin.Value(), 0);
    // One entry in each list shows that the handler ran once, and that the nested read already
    // gave the value the outer read returns.
    EXPECT_EQ(seenTexts, QStringList{"0"});
    EXPECT_EQ(innerValues, QList<int32_t>{0});
}

// A write tests against Min first and stops at the first bound that applies. With Min 0 and Max
// -1, writing 7 passes Min and becomes -1, while writing -5 becomes 0 and is not tested against
// Max afterwards.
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
        // What decides whether OnChange fires is the text, not the number: over "007" a write of 7
        // gives "7" and one change, over "7" it gives none.
        spin.SetValue(c.write);
        EXPECT_EQ(spin.Text(), c.textAfter);
        EXPECT_EQ(changes.count(), c.changes);
    }
}

// Setting a bound neither rewrites the text nor fires, even when the text falls outside it. The 7
// survives a maximum of 5, and only the later write of 6 is cut to 5.
TEST(SpinEditTest, BoundsArePlainSettings)
{
    TCSpinEdit spin;
    Prepare(spin, {0, 10, "7"});
    QSignalSpy changes(&spin, &TCSpinEdit::OnChange);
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

    // initStyleOption is protected in Qt, so it takes a derived class to call it. The result is
    // what the control hands to the style when it paints.
    QStyleOptionSpinBox Option() const
    {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        return option;
    }

    // Asks the current style where the button lies, in the control's own coordinates, so that
    // clicks hit it under any style. The answer depends on the control's size, so resize before
    // calling.
    QPoint ButtonCentre(QStyle::SubControl button) const
    {
        const QStyleOptionSpinBox option = Option();
        return style()->subControlRect(QStyle::CC_SpinBox, &option, button, this).center();
    }
};

// A failing case prints this as its number, counted from 0 for UpKey, so a new entry in the middle
// shifts the numbers in the trace.
enum class StepBy { UpKey, DownKey, UpButton, DownButton, CtrlUpButton, CtrlDownKey, PageUp, PageDown, WheelUp };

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
        // An angle delta of 120 is one notch of an ordinary wheel, enough to step a plain Qt spin
        // box. sendEvent returns after the event is handled, so the caller can check the text at
        // once.
        const QPointF centre = spin.rect().center();
        QWheelEvent wheel(centre, spin.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&spin, &wheel);
        break;
    }
    }
}

// A step reads the value, adds or subtracts the increment and writes the result through the clamp.
// "9" with increment 3 gives 12 and is cut to 10. "abc" is first reset to "0" by the read and then
// becomes "1", hence two changes.
TEST(SpinEditTest, ArrowKeysAndButtonsStepByIncrementThroughTheClampingWrite)
{
    struct Case {
        SpinSetup setup;
        int32_t increment;
        StepBy how;
        QString textAfter;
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
        // The style lays out the arrows from this size, and ButtonCentre must find them where the
        // click goes.
        spin.resize(60, 22);
        Prepare(spin, c.setup);
        spin.SetIncrement(c.increment);
        spin.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&spin));
        // Attached after the set-up and the showing, so the count holds the step's changes alone.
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
    // The text is at the maximum here, where a plain Qt spin box would grey its up arrow. Both
    // flags must stay set.
    EXPECT_EQ(spin.Option().stepEnabled, QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled);
    EXPECT_TRUE(spin.Option().state & QStyle::State_Enabled);

    spin.resize(60, 22);
    spin.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spin));
    // Taken before disabling, as the picture the grey look is compared with. Text and size stay
    // the same between the two, so a difference comes from the state.
    const QImage enabledLook = spin.grab().toImage();
    spin.setEnabled(false);
    EXPECT_FALSE(spin.Option().state & QStyle::State_Enabled);
    EXPECT_NE(spin.grab().toImage(), enabledLook);
    // A disabled control takes no input.
    spin.SetText("5");
    QSignalSpy changes(&spin, &TCSpinEdit::OnChange);
    QTest::keyClick(&spin, Qt::Key_Up);
    QTest::mouseClick(&spin, Qt::LeftButton, {}, spin.ButtonCentre(QStyle::SC_SpinBoxUp));
    EXPECT_EQ(spin.Text(), "5");
    EXPECT_EQ(changes.count(), 0);
}

// Typing is neither filtered nor clamped: "12x." goes in whole although the bounds are 0 to 10.
// The test looks at Text() and not Value(), because reading the value would reset the text to "0".
TEST(SpinEditTest, TypingAcceptsAnyTextAndEachChangeFiresOnce)
{
    SpinForm form;
    ShowActive(form.window);
    form.spin->setFocus();
    Prepare(*form.spin, {0, 10, ""});
    QSignalSpy changes(form.spin, &TCSpinEdit::OnChange);
    QTest::keyClicks(form.spin, "12x.");
    EXPECT_EQ(form.spin->Text(), "12x.");
    // One change for each of the four characters, so listeners also see the texts in between that
    // are not numbers.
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

// Leaving reads the value and writes only if it is out of range, so "007" keeps its spelling while
// "12" becomes "10". For "x" the read's reset to "0" is the one change, as 0 then needs no write.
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
        form.spin->setFocus(Qt::TabFocusReason);
        // Attached after the focus has arrived, so that only what leaving does is counted.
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
    // This is the reason Qt gives when, for instance, a context menu opens. The user is still
    // editing then, so 12 must not yet be pulled down to 10.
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
    // Qt's dialog passes an Enter that the focused control leaves unhandled to its default button,
    // so the spin edit must let the key through.
    ok->setDefault(true);
    Prepare(*spin, {0, 10, "12"});
    // Copied inside the click handler, before accept() closes the dialog, since a focus change on
    // closing could still alter the text. "12" shows that Enter did not clamp it to 10.
    QString textAtClick;
    QObject::connect(ok, &QPushButton::clicked, [&] {
        textAtClick = spin->Text();
        dialog.accept();
    });

    // Set up before exec(), which does not return until the dialog closes. The callback is what
    // presses the key that ends it.
    auto watch = testgui::WhenModal([&](QWidget*) {
        spin->setFocus(Qt::TabFocusReason);
        QTest::keyClick(spin, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(watch->Ran());
    EXPECT_EQ(textAtClick, "12");
}

} // namespace
