#include "platform/qt/ListBox.h"

#include "platform/qt/LineText.h"
#include "platform/qt/ListBoxAccessible.h"
#include "platform/qt/ScrollBarBands.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <map>

namespace {

class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(TListBox::kLineHeight);
        return size;
    }

    // What the style draws for an item of plain text (its panel, the text in
    // the colours of its state, the focus frame), without asking the model
    // for every role and laying the text out for wrapping and eliding first:
    // a line box's line is one line, cut at the edge.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);

        const bool enabled = option.state & QStyle::State_Enabled;
        QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const bool selected = option.state & QStyle::State_Selected;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        painter->save();
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        painter->setClipRect(option.rect);
        platform::DrawLineText(*painter, option.rect.adjusted(margin, 0, -margin, 0), index.data(Qt::DisplayRole).toString());
        painter->restore();

        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, widget);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor = option.palette.color(enabled ? QPalette::Normal : QPalette::Disabled,
                                                         selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }
};

// Whether the style paints every pixel of a vertical scroll bar, found once
// per style by drawing one on nothing. Then the bar is marked opaque, and a
// change to the number of lines repaints the bar alone instead of the
// window's background, the group box and the bar in turn.
bool PaintsWholeScrollBar(QStyle* style)
{
    static std::map<QString, bool> known;
    const QString name = style->name();
    if (const auto it = known.find(name); it != known.end())
        return it->second;
    QScrollBar probe(Qt::Vertical);
    probe.setStyle(style);
    probe.setRange(0, 100);
    probe.setPageStep(20);
    probe.resize(std::max(1, style->pixelMetric(QStyle::PM_ScrollBarExtent)), 120);
    QImage image(probe.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    probe.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const bool whole = platform::AllPixelsOpaque(image);
    known.emplace(name, whole);
    return whole;
}

} // namespace

// Plain text lines, or lines made on demand by a source (with the lines
// given by Add, Insert and SetLine kept on top of it where they differ).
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
        sourceCount_ = std::max(0, count);
        endResetModel();
    }

    void Insert(int row, const QString& line)
    {
        beginInsertRows(QModelIndex(), row, row);
        if (source_) {
            Shift(row, +1);
            ++sourceCount_;
            Store(row, line);
        } else {
            lines_.insert(row, line);
        }
        endInsertRows();
    }

    void Remove(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        if (source_) {
            overrides_.erase(row);
            Shift(row + 1, -1);
            --sourceCount_;
        } else {
            lines_.removeAt(row);
        }
        endRemoveRows();
    }

    void Replace(int row, const QString& line)
    {
        if (source_)
            Store(row, line);
        else
            lines_[row] = line;
        const QModelIndex i = index(row);
        emit dataChanged(i, i, {Qt::DisplayRole});
    }

    // The source makes lines first to last anew from now on.
    void Forget(int first, int last)
    {
        overrides_.erase(overrides_.lower_bound(first), overrides_.upper_bound(last));
    }

    void Changed(int first, int last) { emit dataChanged(index(first), index(last), {Qt::DisplayRole}); }

private:
    // A line is kept only where the source would make another text.
    void Store(int row, const QString& line)
    {
        if (source_(row) == line)
            overrides_.erase(row);
        else
            overrides_[row] = line;
    }

    // The stored lines from row on move by delta rows.
    void Shift(int row, int delta)
    {
        std::vector<std::pair<int, QString>> moved;
        for (auto it = overrides_.lower_bound(row); it != overrides_.end();)
            moved.emplace_back(it->first + delta, std::move(it->second)), it = overrides_.erase(it);
        for (auto& [r, text] : moved)
            overrides_.emplace(r, std::move(text));
    }

    QStringList lines_;
    std::function<QString(int)> source_;
    int sourceCount_ = 0;
    std::map<int, QString> overrides_;
};

TListBox::TListBox(QWidget* parent)
    : QAbstractItemView(parent)
    , model_(new TListBoxModel(this))
{
    platform::InstallListBoxAccessibility();
    setModel(model_);
    setItemDelegate(new LineDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Long lines are cut at the edge, not shortened with an ellipsis.
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar follows the number of lines at once (Qt's own views
    // wait for a delayed layout of every row), and the lines in sight are
    // drawn again: those below a line that came or went are others now.
    // A reset leaves Qt a layout to do later, which it does when the frame
    // is next painted and then paints the lines a second time; it is done
    // here instead.
    auto changed = [this] {
        executeDelayedItemsLayout();
        updateGeometries();
        viewport()->update();
    };
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, signal, this, changed);
    connect(model_, &QAbstractItemModel::modelReset, this, changed);
}

TListBox::~TListBox() = default;

void TListBox::Clear()
{
    model_->Reset({});
}

int TListBox::Add(const QString& line)
{
    const int row = Count();
    model_->Insert(row, line);
    return row;
}

void TListBox::Insert(int i, const QString& line)
{
    if (i >= 0 && i <= Count())
        model_->Insert(i, line);
}

void TListBox::Delete(int i)
{
    if (i < 0 || i >= Count())
        return;
    // Qt would move the selection to the next line; a list box loses it.
    if (ItemIndex() == i)
        SetItemIndex(-1);
    else if (currentIndex().row() == i)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    model_->Remove(i);
}

void TListBox::LinesChanged(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    if (first > last)
        return;
    model_->Forget(first, last);
    // Qt's views visit every row of a changed range to find what to repaint;
    // only the lines in sight are told, the others are made anew when they
    // come into sight.
    const int top = TopIndex();
    const int inSight = std::min(last, top + viewport()->height() / kLineHeight);
    if (std::max(first, top) <= inSight)
        model_->Changed(std::max(first, top), inSight);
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
    return model_->Count();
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
    const QModelIndex index = Row(i);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

int TListBox::TopIndex() const
{
    return verticalScrollBar()->value();
}

QModelIndex TListBox::Row(int row) const
{
    return model_->index(row, 0);
}

int TListBox::WholeLines() const
{
    return std::max(1, viewport()->height() / kLineHeight);
}

// ---------------------------------------------------------------- geometry

QRect TListBox::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model_ || index.row() >= Count())
        return {};
    return {0, (index.row() - TopIndex()) * kLineHeight, viewport()->width(), kLineHeight};
}

QModelIndex TListBox::indexAt(const QPoint& point) const
{
    if (point.x() < 0 || point.x() >= viewport()->width() || point.y() < 0)
        return {};
    const qint64 row = qint64(TopIndex()) + point.y() / kLineHeight;
    return row < Count() ? Row(int(row)) : QModelIndex();
}

void TListBox::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model_)
        return;
    const int row = index.row();
    const int top = TopIndex();
    const int whole = WholeLines();
    int wanted = top;
    switch (hint) {
    case EnsureVisible:
        if (row < top)
            wanted = row;
        else if (row >= top + whole)
            wanted = row - whole + 1;
        break;
    case PositionAtTop:
        wanted = row;
        break;
    case PositionAtBottom:
        wanted = row - whole + 1;
        break;
    case PositionAtCenter:
        wanted = row - whole / 2;
        break;
    }
    verticalScrollBar()->setValue(wanted); // the bar keeps it in range
}

int TListBox::horizontalOffset() const
{
    return 0;
}

int TListBox::verticalOffset() const
{
    return TopIndex() * kLineHeight;
}

bool TListBox::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void TListBox::updateGeometries()
{
    // One scroll step is one line, as in a list box; the last page ends
    // with the last line.
    const int whole = WholeLines();
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(whole);
    bar->setRange(0, std::max(0, Count() - whole));
    CheckScrollBar();
    horizontalScrollBar()->setRange(0, 0);
    // Qt's own updateGeometries places editors (a list box has none) and
    // starts a timer to fetch more rows (its lines are all there), which
    // would cost the event loop another pass after every change.
}

void TListBox::scrollContentsBy(int, int)
{
    viewport()->update();
}

QModelIndex TListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = Count();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return Row(0);
    const int page = std::max(1, WholeLines() - 1);
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return Row(std::clamp(row, 0, count - 1));
}

void TListBox::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags)
{
    const QRect r = rect.normalized();
    const int count = Count();
    if (count == 0 || r.bottom() < 0)
        return;
    const int first = std::clamp(TopIndex() + std::max(r.top(), 0) / kLineHeight, 0, count - 1);
    const int last = std::clamp(TopIndex() + r.bottom() / kLineHeight, 0, count - 1);
    selectionModel()->select(QItemSelection(Row(first), Row(last)), flags);
}

QRegion TListBox::visualRegionForSelection(const QItemSelection& selection) const
{
    // Only what is in sight: the rest needs no repaint.
    const int top = TopIndex();
    const int bottom = top + viewport()->height() / kLineHeight + 1;
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != model_)
            continue;
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first <= last)
            region += QRect(0, (first - top) * kLineHeight, viewport()->width(), (last - first + 1) * kLineHeight);
    }
    return region;
}

// ---------------------------------------------------------------- painting

void TListBox::initViewItemOption(QStyleOptionViewItem* option) const
{
    QAbstractItemView::initViewItemOption(option);
    option->decorationPosition = QStyleOptionViewItem::Left;
    option->decorationAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
}

void TListBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        barChecked_ = false;
        verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent, false);
        CheckScrollBar();
    }
    QAbstractItemView::changeEvent(event);
}

void TListBox::CheckScrollBar()
{
    if (barChecked_ || Count() <= WholeLines())
        return;
    barChecked_ = true;
    verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent, PaintsWholeScrollBar(style()));
}

void TListBox::paintEvent(QPaintEvent* event)
{
    const int count = Count();
    const QRect area = event->rect();
    const int top = TopIndex();
    const int first = top + std::max(area.top(), 0) / kLineHeight;
    const int last = std::min(count - 1, top + area.bottom() / kLineHeight);
    if (first > last)
        return;

    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel* selection = selectionModel();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = Row(row);
        option.rect = QRect(0, (row - top) * kLineHeight, viewport()->width(), kLineHeight);
        option.state = state;
        if (selection->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focus && current == index)
            option.state |= QStyle::State_HasFocus;
        if (isEnabled())
            option.palette.setCurrentColorGroup(QPalette::Normal);
        itemDelegateForIndex(index)->paint(&painter, option, index);
        ++linesLaidOut_;
    }
}

// ---------------------------------------------------------------- the user

QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const
{
    // Qt lets Ctrl+click and Ctrl+Space, and a mouse released off the lines,
    // take the selection away; a list box keeps its line until another one is
    // chosen.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    QItemSelectionModel::SelectionFlags flags = QAbstractItemView::selectionCommand(index, event);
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
    QAbstractItemView::mousePressEvent(event);
    emit OnClick();
}

void TListBox::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging over the lines with the button held moves the selection.
    const int before = ItemIndex();
    QAbstractItemView::mouseMoveEvent(event);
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
    QAbstractItemView::keyPressEvent(event);
    if (ItemIndex() != before)
        emit OnClick();
}

void TListBox::focusOutEvent(QFocusEvent* event)
{
    QAbstractItemView::focusOutEvent(event);
    // A popup or another window taking over is not leaving the control.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit OnExit();
}
