#include "platform/qt/ListBox.h"

#include <QAbstractListModel>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <map>

namespace {

constexpr int kLineHeight = 13;

class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(kLineHeight);
        return size;
    }
};

} // namespace

// Plain text lines, or lines made on demand by a source (with the lines
// given by Add and SetLine kept on top of it).
class TListBoxModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : Count();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Count())
            return {};
        return Line(index.row());
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

    int Count() const { return source_ ? sourceCount_ : static_cast<int>(lines_.size()); }

    QString Line(int row) const
    {
        if (!source_)
            return lines_.at(row);
        auto stored = overrides_.find(row);
        return stored != overrides_.end() ? stored->second : source_(row);
    }

    void Reset(const QStringList& lines)
    {
        beginResetModel();
        source_ = nullptr;
        overrides_.clear();
        lines_ = lines;
        endResetModel();
    }

    void Reset(int count, std::function<QString(int)> source)
    {
        beginResetModel();
        lines_.clear();
        overrides_.clear();
        source_ = std::move(source);
        sourceCount_ = count;
        endResetModel();
    }

    int Append(const QString& line)
    {
        const int row = Count();
        beginInsertRows(QModelIndex(), row, row);
        if (source_) {
            overrides_[row] = line;
            ++sourceCount_;
        } else {
            lines_.append(line);
        }
        endInsertRows();
        return row;
    }

    void Replace(int row, const QString& line)
    {
        if (source_)
            overrides_[row] = line;
        else
            lines_[row] = line;
        const QModelIndex i = index(row);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }

private:
    QStringList lines_;
    std::function<QString(int)> source_;
    int sourceCount_ = 0;
    std::map<int, QString> overrides_;
};

TListBox::TListBox(QWidget* parent)
    : QListView(parent)
    , model_(new TListBoxModel(this))
{
    setModel(model_);
    setItemDelegate(new LineDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long lines are cut at the edge, not shortened with an ellipsis.
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TListBox::Clear()
{
    model_->Reset({});
}

int TListBox::Add(const QString& line)
{
    return model_->Append(line);
}

void TListBox::SetLine(int i, const QString& text)
{
    if (i >= 0 && i < Count())
        model_->Replace(i, text);
}

QString TListBox::Line(int i) const
{
    return i >= 0 && i < Count() ? model_->Line(i) : QString();
}

int TListBox::Count() const
{
    return model_->rowCount();
}

void TListBox::SetLines(const QStringList& lines)
{
    model_->Reset(lines);
}

void TListBox::SetLineSource(int count, std::function<QString(int)> line)
{
    model_->Reset(count, std::move(line));
}

int TListBox::ItemIndex() const
{
    const QItemSelection selection = selectionModel()->selection();
    return selection.isEmpty() ? -1 : selection.first().top();
}

void TListBox::SetItemIndex(int i)
{
    if (i < 0 || i >= Count()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return;
    }
    const QModelIndex index = model_->index(i);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const
{
    // Qt lets Ctrl+click and Ctrl+Space, and a mouse released off the lines,
    // take the selection away; a list box keeps its line until another one is
    // chosen.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
    if (flags & QItemSelectionModel::Deselect)
        flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}

void TListBox::mousePressEvent(QMouseEvent* event)
{
    // Only a left click on a line chooses; Qt would also select with the
    // other buttons.
    if (event->button() != Qt::LeftButton || !indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
    emit OnClick();
}

void TListBox::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging over the lines with the button held moves the selection.
    const int before = ItemIndex();
    QListView::mouseMoveEvent(event);
    if (ItemIndex() != before)
        emit OnClick();
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a click like the first.
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit OnDblClick();
}

void TListBox::keyPressEvent(QKeyEvent* event)
{
    const int before = ItemIndex();
    QListView::keyPressEvent(event);
    if (ItemIndex() != before)
        emit OnClick();
}

void TListBox::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    // A popup or another window taking over is not leaving the control.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit OnExit();
}
