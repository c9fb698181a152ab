/*
 * Presents a list box to Qt's accessibility as a parent interface with a child interface for each
 * line that was asked for. Qt calls the factory, which makes the parent; the parent makes a child
 * on first request, hands it to Qt's registry and keeps its id under the row number. A child
 * stores just the box and its row and reads text, place and state from the box on each call, so a
 * changed text or selection needs no update here. When the model's rows shift, its signals make
 * the parent drop the children.
 */
#include "platform/qt/ListBoxAccessible.h"

#include "platform/qt/ListBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <unordered_map>
#include <vector>

namespace {

// One line of a list box. Lines are made when a screen reader asks for
// them, and forgotten when lines come or go.
class TLineAccessible : public QAccessibleInterface {
public:
    TLineAccessible(TListBox* box, int row)
        : box_(box)
        , row_(row)
    {
    }

    int Row() const { return row_; }
    const TListBox* Box() const { return box_; }

    // False once the box is destroyed, which empties box_, or once the list has become too short
    // for this row.
    bool isValid() const override { return box_ && row_ < box_->Count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return box_ ? box_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(box_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? box_->Line(row_) : QString();
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Clipped to the viewport, so a line cut by the edge reports the part in sight: one placed
        // at y = -8 with 13 pixels of height gives a rectangle 5 pixels high.
        const QRect r = box_->visualRect(box_->model()->index(row_, 0)) & box_->viewport()->rect();
        return r.isEmpty() ? QRect() : QRect(box_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        // Selection and focus come from different places: the selected line from ItemIndex, the
        // focused one from Qt's current index, so they can name different rows.
        s.selected = box_->ItemIndex() == row_;
        s.focused = box_->hasFocus() && box_->currentIndex().row() == row_;
        if (!box_->isEnabled())
            s.disabled = true;
        if (rect().isEmpty()) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }

private:
    QPointer<TListBox> box_;
    int row_;
};

class TListBoxAccessible : public QAccessibleWidget {
public:
    explicit TListBoxAccessible(TListBox* box)
        : QAccessibleWidget(box, QAccessible::List)
    {
        // Line numbers move when lines come or go: the items made so far
        // would name other lines.
        QAbstractItemModel* model = box->model();
        // The connections have no context object, so Qt does not end them when this interface
        // goes. They are kept for the destructor to cut.
        auto forget = [this] { ForgetLines(); };
        connections_ = {
            QObject::connect(model, &QAbstractItemModel::rowsInserted, forget),
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, forget),
            QObject::connect(model, &QAbstractItemModel::modelReset, forget),
            QObject::connect(model, &QAbstractItemModel::layoutChanged, forget),
        };
    }

    ~TListBoxAccessible() override
    {
        // Cut before anything else is torn down: the lambda holds this, and a later model signal
        // would call into a dead object.
        for (const QMetaObject::Connection& c : connections_)
            QObject::disconnect(c);
        ForgetLines();
    }

    TListBox* Box() const { return static_cast<TListBox*>(widget()); }

    int childCount() const override { return Box()->Count(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // The registry owns the interface and the map holds its id, so asking again for the same
        // row gives the same object.
        auto it = lines_.find(index);
        if (it == lines_.end())
            it = lines_.emplace(index, QAccessible::registerAccessibleInterface(new TLineAccessible(Box(), index)))
                     .first;
        return QAccessible::accessibleInterface(it->second);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The cast gives null for null or a foreign interface. A line of another list box, or one
        // past the end, gets -1 as well.
        const auto* line = dynamic_cast<const TLineAccessible*>(child);
        return line && line->Box() == Box() && line->isValid() ? line->Row() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = Box()->indexAt(Box()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        return s;
    }

private:
    void ForgetLines()
    {
        // Deleting by id destroys the interface and takes it out of Qt's registry; clearing the
        // map alone would leave it there.
        for (const auto& [row, id] : lines_)
            QAccessible::deleteAccessibleInterface(id);
        lines_.clear();
    }

    // Mutable because child() is const and fills it on demand.
    mutable std::unordered_map<int, QAccessible::Id> lines_;
    std::vector<QMetaObject::Connection> connections_;
};

QAccessibleInterface* ListBoxFactory(const QString& className, QObject* object)
{
    // Qt tries the names of the base classes too, so a class derived from the list box also
    // arrives here. Null lets Qt go on to other factories.
    if (className == QLatin1String("TListBox") && qobject_cast<TListBox*>(object))
        return new TListBoxAccessible(static_cast<TListBox*>(object));
    return nullptr;
}

} // namespace

namespace platform {

void InstallListBoxAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(ListBoxFactory);
        return true;
    }();
    (void)installed;
}

} // namespace platform
