// Why the list box is a view of its own: one line removed from the middle
// of a list of the main window's size, with the repaint it causes, in Qt's
// QListView (uniform item sizes), in a one-column QTableView with a fixed
// row height, and in the list box over a line source.

#include "bench/Benchmarks.h"
#include "bench/Common.h"
#include "platform/qt/ListBox.h"

#include <QAbstractListModel>
#include <QHeaderView>
#include <QListView>
#include <QTableView>

#include <functional>
#include <memory>

namespace bench {

namespace {

// Lines made on demand, as the main window's are; one can be removed.
class CountedLines : public QAbstractListModel {
public:
    explicit CountedLines(int rows)
        : rows_(rows)
    {
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(Line(index.row())) : QVariant();
    }
    static QString Line(int row) { return QString("#%1  X=%2.000 Z=-%2.000").arg(row, 2).arg(row % 1000); }
    void RemoveMiddle()
    {
        beginRemoveRows(QModelIndex(), rows_ / 2, rows_ / 2);
        --rows_;
        endRemoveRows();
    }

private:
    int rows_;
};

// The view, shown at the size of a placement list, and what removes a line.
struct Shown {
    QWidget window;
    std::unique_ptr<CountedLines> model;
    std::function<void()> removeMiddle;
};

template <class Make>
void TimeRemoval(benchmark::State& state, Make make)
{
    Shown shown;
    shown.window.resize(700, 120);
    QAbstractItemView* view = make(shown);
    view->setGeometry(16, 16, 673, 89);
    view->scrollTo(view->model()->index(view->model()->rowCount() / 2, 0), QAbstractItemView::PositionAtCenter);
    shown.window.show();
    if (!WaitExposed(&shown.window)) {
        state.SkipWithError("not exposed");
        return;
    }
    Settle();
    for (auto _ : state) {
        const int before = view->model()->rowCount();
        const auto start = Clock::now();
        shown.removeMiddle();
        Settle();
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (view->model()->rowCount() != before - 1)
            state.SkipWithError("no line was removed");
    }
}

QAbstractItemView* ListView(Shown& s, int rows)
{
    s.model = std::make_unique<CountedLines>(rows);
    auto* view = new QListView(&s.window);
    view->setUniformItemSizes(true);
    view->setModel(s.model.get());
    s.removeMiddle = [&s] { s.model->RemoveMiddle(); };
    return view;
}

QAbstractItemView* TableView(Shown& s, int rows)
{
    s.model = std::make_unique<CountedLines>(rows);
    auto* view = new QTableView(&s.window);
    view->setModel(s.model.get());
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(TListBox::kLineHeight);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setShowGrid(false);
    s.removeMiddle = [&s] { s.model->RemoveMiddle(); };
    return view;
}

QAbstractItemView* ListBox(Shown& s, int rows)
{
    auto* box = new TListBox(&s.window);
    auto count = std::make_shared<int>(rows);
    box->SetLineSource(rows, [count](int row) { return CountedLines::Line(row); });
    s.removeMiddle = [box, count] {
        const int middle = *count / 2;
        --*count;
        box->Delete(middle);
    };
    return box;
}

} // namespace

void BM_ListRemoveQListView100k(benchmark::State& state)
{
    TimeRemoval(state, [](Shown& s) { return ListView(s, 100000); });
}
void BM_ListRemoveQTableView100k(benchmark::State& state)
{
    TimeRemoval(state, [](Shown& s) { return TableView(s, 100000); });
}
void BM_ListRemoveListBox100k(benchmark::State& state)
{
    TimeRemoval(state, [](Shown& s) { return ListBox(s, 100000); });
}
void BM_ListRemoveQListView1M(benchmark::State& state)
{
    TimeRemoval(state, [](Shown& s) { return ListView(s, 1000000); });
}
void BM_ListRemoveQTableView1M(benchmark::State& state)
{
    TimeRemoval(state, [](Shown& s) { return TableView(s, 1000000); });
}
void BM_ListRemoveListBox1M(benchmark::State& state)
{
    TimeRemoval(state, [](Shown& s) { return ListBox(s, 1000000); });
}

} // namespace bench
