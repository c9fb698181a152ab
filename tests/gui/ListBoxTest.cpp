// The list box: its lines, the selection, clicks and keys, tabbing in and
// out, and a million lines.

#include "WidgetDriver.h"

namespace {

using testgui::ShowActive;
using testgui::TabAway;

// A list box of five lines and a second control, in an active window.
struct ListForm {
    QWidget window;
    TListBox* list = new TListBox(&window);
    QLineEdit* other = new QLineEdit(&window);

    ListForm()
    {
        window.resize(300, 160);
        list->setGeometry(0, 0, 300, 106);
        other->setGeometry(0, 120, 300, 22);
        for (const char* line : {"zero", "one", "two", "three", "four"})
            list->Add(line);
        ShowActive(window);
    }

    QPoint LineCentre(int row) const { return list->visualRect(list->model()->index(row, 0)).center(); }
    void Click(int row, Qt::KeyboardModifiers mods = {}) const
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, LineCentre(row));
    }
};

TEST(ListBoxTest, HoldsLinesAndKeepsTheSelectionWhenALineIsReplaced)
{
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
    EXPECT_EQ(list.Add("again"), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
}

TEST(ListBoxTest, SetLinesReplacesEverythingWithOneResetAndNoSelection)
{
    TListBox list;
    list.Add("old");
    list.SetItemIndex(0);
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
        EXPECT_EQ(r.height(), 13);
        EXPECT_EQ(r.top(), 13 * row);
        // Every line has the whole width of the box, not that of line 0.
        EXPECT_GE(r.right(), form.list->viewport()->width() - 1);
    }
}

TEST(ListBoxTest, MouseClicksOnLinesClickOncePerClickAndNothingElseMovesTheSelection)
{
    ListForm form;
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
    QTest::keyClick(form.list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(form.list->ItemIndex(), 3);
}

TEST(ListBoxTest, TabbingInSelectsNothingAndLeavingSignalsExit)
{
    ListForm form;
    form.other->setFocus(Qt::TabFocusReason);
    QSignalSpy exits(form.list, &TListBox::OnExit);
    QSignalSpy clicks(form.list, &TListBox::OnClick);
    TabAway(*form.list, *form.other);
    EXPECT_EQ(form.list->ItemIndex(), -1);
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(clicks.count(), 0);

    form.Click(1);
    form.other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(exits.count(), 2);
    EXPECT_EQ(form.list->ItemIndex(), 1);

    // A popup or another window taking the focus is not leaving the list.
    for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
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
    lines.reserve(1000000);
    for (int i = 0; i < 1000000; ++i)
        lines << QString("#%1 X=%1 Z=%1 H=90 object").arg(i);
    form.list->SetLines(lines);
    form.list->scrollToBottom();
    QApplication::processEvents();
    const QRect last = form.list->visualRect(form.list->model()->index(999999, 0));
    EXPECT_TRUE(form.list->viewport()->rect().intersects(last));
}

TEST(ListBoxTest, LineSourceMakesOnlyTheLinesAskedForAndKeepsStoredOnes)
{
    ListForm form;
    int made = 0;
    form.list->SetItemIndex(-1);
    form.list->SetLineSource(100000, [&made](int row) {
        ++made;
        return QString("line %1").arg(row);
    });
    QApplication::processEvents();
    EXPECT_EQ(form.list->Count(), 100000);
    EXPECT_LT(made, 1000); // only rows on show were made
    EXPECT_EQ(form.list->Line(99999), "line 99999");
    EXPECT_EQ(form.list->ItemIndex(), -1);

    // Add and SetLine keep their own text, with the selection.
    EXPECT_EQ(form.list->Add("added"), 100000);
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

} // namespace
