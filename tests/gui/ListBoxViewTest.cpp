// The list box on long lists: what a change of one line costs, what is
// drawn after it, keys over a long list, and the lines as a screen reader
// reaches them.

#include "WidgetDriver.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace {

using testgui::ShowActive;

// Records the lines as they are painted.
class PaintedLines : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        drawn[index.row()] = index.data().toString();
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable std::map<int, QString> drawn;
};

// A list box of the main window's size over numbered records, the lines made
// from them as the main window makes its lines.
struct LongList {
    QWidget window;
    TListBox* box = new TListBox(&window);
    std::vector<int> records;
    int made = 0;

    explicit LongList(int n)
    {
        window.resize(700, 120);
        box->setGeometry(0, 0, 673, 89);
        for (int i = 0; i < n; ++i)
            records.push_back(i);
        box->SetLineSource(n, [this](int row) {
            ++made;
            return size_t(row) < records.size() ? Text(row) : QString();
        });
        ShowActive(window);
        QApplication::processEvents();
    }
    QString Text(int row) const { return QString("#%1 record %2").arg(row).arg(records[size_t(row)]); }
    // Lines that are at least partly in sight.
    int InSight() const { return (box->viewport()->height() + TListBox::kLineHeight - 1) / TListBox::kLineHeight; }
    bool Shown(int row) const
    {
        return box->viewport()->rect().contains(box->visualRect(box->model()->index(row, 0)));
    }
};

// Counts the paints of a widget.
class Paints : public QObject {
public:
    explicit Paints(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

// Runs the event loop until the view has drawn what the change asked for.
void Draw()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Counts what the model tells its views.
struct ModelSignals {
    QSignalSpy resets, layouts, inserted, removed, changed;
    explicit ModelSignals(QAbstractItemModel* m)
        : resets(m, &QAbstractItemModel::modelReset)
        , layouts(m, &QAbstractItemModel::layoutChanged)
        , inserted(m, &QAbstractItemModel::rowsInserted)
        , removed(m, &QAbstractItemModel::rowsRemoved)
        , changed(m, &QAbstractItemModel::dataChanged)
    {
    }
};

TEST(ListBoxViewTest, ARemovalInTheMiddleRenumbersTheLaterLinesAsDrawn)
{
    LongList list(100000);
    auto* painted = new PaintedLines(list.box);
    list.box->setItemDelegate(painted);
    list.box->scrollTo(list.box->model()->index(50000, 0), QAbstractItemView::PositionAtTop);
    list.box->SetItemIndex(50002);
    Draw();
    ASSERT_EQ(painted->drawn[50003], "#50003 record 50003");

    ModelSignals sent(list.box->model());
    painted->drawn.clear();
    list.records.erase(list.records.begin() + 50002);
    list.box->Delete(50002);
    Draw();

    EXPECT_EQ(list.box->Count(), 99999);
    EXPECT_EQ(list.box->ItemIndex(), -1);
    EXPECT_EQ(list.box->TopIndex(), 50000); // nothing scrolled
    EXPECT_EQ(painted->drawn[50001], "#50001 record 50001");
    EXPECT_EQ(painted->drawn[50002], "#50002 record 50003");
    EXPECT_EQ(painted->drawn[50003], "#50003 record 50004");
    EXPECT_EQ(list.box->Line(99998), "#99998 record 99999");
    EXPECT_EQ(sent.removed.count(), 1);
    EXPECT_EQ(sent.resets.count() + sent.layouts.count(), 0);
}

TEST(ListBoxViewTest, AOneLineChangeLaysOutNoMoreThanTheLinesInSight)
{
    struct Case {
        const char* what;
        std::function<void(LongList&)> change;
    };
    const int middle = 500000;
    const Case cases[] = {
        {"Add", [](LongList& l) { l.records.push_back(-1), l.box->Add(l.Text(int(l.records.size()) - 1)); }},
        {"Insert", [](LongList& l) {
             l.records.insert(l.records.begin() + middle, -1);
             l.box->Insert(middle, l.Text(middle));
         }},
        {"Delete", [](LongList& l) { l.records.erase(l.records.begin() + middle), l.box->Delete(middle); }},
        {"SetLine", [](LongList& l) { l.records[middle] = -1, l.box->SetLine(middle, l.Text(middle)); }},
        {"LinesChanged", [](LongList& l) {
             for (int& r : l.records)
                 r = -r;
             l.box->LinesChanged(0, l.box->Count() - 1);
         }},
        {"SetItemIndex", [](LongList& l) { l.box->SetItemIndex(900000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LongList list(1000000);
        list.box->scrollTo(list.box->model()->index(middle - 2, 0), QAbstractItemView::PositionAtTop);
        Draw();
        ModelSignals sent(list.box->model());
        Paints paints(list.box->viewport());
        const qint64 placed = list.box->LinesLaidOut();
        list.made = 0;

        c.change(list);
        Draw();

        // Each paint places the lines in sight and no other.
        EXPECT_GE(paints.count, 1);
        EXPECT_LE(list.box->LinesLaidOut() - placed, paints.count * list.InSight());
        // The lines drawn, and the one a store compares with the source.
        EXPECT_LE(list.made, paints.count * list.InSight() + 1);
        EXPECT_EQ(sent.resets.count() + sent.layouts.count(), 0);
        EXPECT_LE(sent.inserted.count() + sent.removed.count() + sent.changed.count(), 1);
        // The lines in sight show the records as they now are.
        for (int row = list.box->TopIndex(); row < list.box->TopIndex() + list.InSight() - 1; ++row)
            ASSERT_EQ(list.box->Line(row), list.Text(row)) << row;
    }
}

// A new line source is drawn once, also when the list box's frame is
// repainted with it (as when a neighbouring label changes over its edge):
// Qt's view would lay the lines out again as it paints the frame and draw
// them a second time.
TEST(ListBoxViewTest, ANewLineSourceIsDrawnOnce)
{
    LongList list(1000);
    Paints paints(list.box->viewport());
    list.box->SetLineSource(2000, [&list](int row) { return QString("line %1 of 2000").arg(row); });
    list.box->update();
    Draw();
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(list.box->verticalScrollBar()->maximum(), 2000 - list.box->viewport()->height() / TListBox::kLineHeight);
}

// A change leaves no timer behind that would take the event loop another
// pass once it is drawn.
TEST(ListBoxViewTest, AChangeLeavesNoTimerBehind)
{
    LongList list(1000);
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"Add", [&] { list.box->Add("added"); }},
        {"Delete", [&] { list.box->Delete(10); }},
        {"SetLine", [&] { list.box->SetLine(3, "replaced"); }},
        {"SetLineSource", [&] { list.box->SetLineSource(500, [](int row) { return QString::number(row); }); }},
        {"SetLines", [&] { list.box->SetLines({"a", "b"}); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        EXPECT_TRUE(dispatcher->registeredTimers(list.box).isEmpty());
        EXPECT_TRUE(dispatcher->registeredTimers(list.box->viewport()).isEmpty());
        Draw();
    }
}

TEST(ListBoxViewTest, KeysMoveOverALongListAndKeepTheLineInSight)
{
    LongList list(100000);
    list.box->setFocus(Qt::TabFocusReason);
    list.box->SetItemIndex(0);
    const int page = list.box->viewport()->height() / TListBox::kLineHeight - 1;
    struct Step {
        Qt::Key key;
        int to;
    };
    const Step steps[] = {
        {Qt::Key_End, 99999},         {Qt::Key_PageUp, 99999 - page}, {Qt::Key_Up, 99998 - page},
        {Qt::Key_Home, 0},            {Qt::Key_PageDown, page},       {Qt::Key_PageDown, 2 * page},
        {Qt::Key_Down, 2 * page + 1}, {Qt::Key_End, 99999},           {Qt::Key_Down, 99999},
        {Qt::Key_PageDown, 99999},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QString("key %1 to %2").arg(s.key).arg(s.to).toStdString());
        const int before = list.box->ItemIndex();
        QSignalSpy clicks(list.box, &TListBox::OnClick);
        list.made = 0;
        Paints paints(list.box->viewport());
        QTest::keyClick(list.box, s.key);
        Draw();
        EXPECT_EQ(list.box->ItemIndex(), s.to);
        EXPECT_EQ(list.box->currentIndex().row(), s.to);
        EXPECT_EQ(clicks.count(), s.to != before ? 1 : 0);
        EXPECT_TRUE(list.Shown(s.to));
        EXPECT_LE(list.made, paints.count * list.InSight()); // no walk over the other lines
    }
    // The wheel scrolls three lines a notch and leaves the selection.
    list.box->SetItemIndex(500);
    const int top = list.box->TopIndex();
    QWheelEvent wheel(QPointF(10, 10), list.box->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.box->viewport(), &wheel);
    EXPECT_EQ(list.box->TopIndex(), top + 3);
    EXPECT_EQ(list.box->ItemIndex(), 500);
}

TEST(ListBoxViewTest, AScreenReaderWalksEveryLineWithItsText)
{
    LongList list(1000);
    list.box->setAccessibleName("SAM/AAA placement");
    list.box->SetItemIndex(3);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(list.box);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::List);
    EXPECT_EQ(box->text(QAccessible::Name), "SAM/AAA placement");
    ASSERT_EQ(box->childCount(), 1000);
    for (int i = 0; i < box->childCount(); ++i) {
        QAccessibleInterface* line = box->child(i);
        ASSERT_NE(line, nullptr) << i;
        ASSERT_EQ(line->role(), QAccessible::ListItem) << i;
        ASSERT_EQ(line->text(QAccessible::Name), list.box->Line(i)) << i;
        ASSERT_EQ(line->state().selected, i == 3) << i;
        ASSERT_EQ(line->state().offscreen, i >= list.InSight()) << i;
        ASSERT_EQ(box->indexOfChild(line), i) << i;
        ASSERT_EQ(line->parent(), box) << i;
    }
    // A point on a line in sight finds that line.
    const QPoint onLine = list.box->viewport()->mapToGlobal(list.box->visualRect(list.box->model()->index(2, 0)).center());
    QAccessibleInterface* hit = box->childAt(onLine.x(), onLine.y());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->text(QAccessible::Name), list.box->Line(2));
    EXPECT_EQ(hit->rect().center(), onLine);

    // After a removal the items follow the lines.
    list.records.erase(list.records.begin() + 1);
    list.box->Delete(1);
    ASSERT_EQ(box->childCount(), 999);
    EXPECT_EQ(box->child(1)->text(QAccessible::Name), "#1 record 2");
    EXPECT_EQ(box->child(998)->text(QAccessible::Name), "#998 record 999");
    EXPECT_EQ(box->child(999), nullptr);
}

// A style whose scroll bars leave the pixels beneath them as they were.
class HollowScrollBars : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        if (control != CC_ScrollBar)
            QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

// The scroll bar is drawn without what lies beneath it only when the style
// covers it whole: the window then looks the same as drawn the usual way,
// and under a style that leaves pixels, the bar is drawn the usual way.
TEST(ListBoxViewTest, TheScrollBarSkipsWhatLiesBeneathOnlyWhenTheStyleCoversIt)
{
    LongList list(500);
    list.window.setAutoFillBackground(true);
    QPalette red = list.window.palette();
    red.setColor(QPalette::Window, Qt::red);
    list.window.setPalette(red);
    QScrollBar* bar = list.box->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(bar->testAttribute(Qt::WA_OpaquePaintEvent)) << "the test style covers its scroll bars";
    const QImage skipping = list.window.grab().toImage();
    bar->setAttribute(Qt::WA_OpaquePaintEvent, false);
    const QImage usual = list.window.grab().toImage();
    EXPECT_EQ(skipping, usual);

    HollowScrollBars hollow;
    list.box->setStyle(&hollow);
    EXPECT_FALSE(bar->testAttribute(Qt::WA_OpaquePaintEvent));
    list.box->setStyle(nullptr);
    EXPECT_TRUE(bar->testAttribute(Qt::WA_OpaquePaintEvent));
}

} // namespace
