/*
 * Lays out the form's controls at sizes from the designed one up. The constructor records each
 * control's geometry, and Layout computes the new places from those records rather than from the
 * current ones, so repeated resizes add up no rounding. Resize events reach Layout through the
 * event filter, which also saves the window's size when the user changed it. The bar's height is
 * kept out of the designed and the saved size and added where needed.
 */
#include "ui/main/FormGrowth.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QWidget>

#include <algorithm>

namespace {

const char* const kSize = "main/size";

} // namespace

TFormGrowth::TFormGrowth(QWidget* form)
    : QObject(form)
    , form_(form)
    , designed_(form->size())
{
    // The group boxes from top to bottom, each with the list it holds.
    const QList<QGroupBox*> found = form->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
    std::vector<QGroupBox*> boxes(found.begin(), found.end());
    std::sort(boxes.begin(), boxes.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    for (size_t i = 0; i < boxes.size(); ++i) {
        QRect list;
        for (QAbstractItemView* l : boxes[i]->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
            list = l->geometry();
        lists_.push_back(list);
        placed_.push_back({boxes[i], boxes[i]->geometry(), int(i)});
        for (QWidget* w : boxes[i]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            placed_.push_back({w, w->geometry(), int(i)});
    }
    for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QGroupBox*>(w))
            placed_.push_back({w, w->geometry(), -1});
    form->setMinimumSize(designed_);
    form->installEventFilter(this);
    // When the form lies inside another window, the user's resizes arrive at that window, so it
    // needs the filter too.
    if (form->window() != form)
        form->window()->installEventFilter(this);
}

void TFormGrowth::SetBottomBar(QWidget* bar) { bar_ = bar; }

// isVisibleTo asks about the bar relative to the form, so an open bar counts even while the window
// is still hidden.
int TFormGrowth::BarHeight() const { return bar_ && bar_->isVisibleTo(form_) ? bar_->sizeHint().height() : 0; }

void TFormGrowth::BarShown(bool shown)
{
    const int bar = bar_ ? bar_->sizeHint().height() : 0;
    QWidget* window = form_->window();
    // Taken first: a larger minimum may already grow the window by itself.
    const QSize before = window->size();
    form_->setMinimumSize(designed_.width(), designed_.height() + (shown ? bar : 0));
    // Makes the window's layout take over the new minimum at once; on hiding the bar, the old
    // larger one could otherwise stop the window from shrinking.
    if (window != form_ && window->layout()) {
        window->layout()->invalidate();
        window->layout()->activate();
    }
    window->resize(before.width(), before.height() + (shown ? bar : -bar));
    Layout();
}

void TFormGrowth::Layout()
{
    const int boxes = int(lists_.size());
    const int bar = BarHeight();
    const int dw = std::max(0, form_->width() - designed_.width());
    const int dh = std::max(0, form_->height() - bar - designed_.height());
    // Each list its share of the extra height, the first ones the rest.
    std::vector<int> share(size_t(boxes), 0), shift(size_t(boxes), 0);
    // With dh = 10 and 4 boxes the shares are 3, 3, 2, 2 and the shifts 0, 3, 6, 8.
    for (int i = 0; i < boxes; ++i) {
        share[size_t(i)] = dh / boxes + (i < dh % boxes ? 1 : 0);
        if (i > 0)
            shift[size_t(i)] = shift[size_t(i - 1)] + share[size_t(i - 1)];
    }
    for (const TPlaced& p : placed_) {
        QRect r = p.designed;
        const bool button = qobject_cast<QPushButton*>(p.widget) != nullptr;
        if (p.box < 0) {
            // The bottom row: down by all of it; the file buttons to the right.
            r.translate(button && r.center().x() > designed_.width() / 2 ? dw : 0, dh);
        } else if (p.widget->parentWidget() == form_) {
            r.translate(0, shift[size_t(p.box)]);
            r.setSize(r.size() + QSize(dw, share[size_t(p.box)]));
        } else {
            // Positions in a box are relative to it, so only the box's own growth counts, not its
            // shift. The list grows, buttons move right, and what lies below the list moves down.
            const QRect list = lists_[size_t(p.box)];
            const int grow = share[size_t(p.box)];
            if (r == list) {
                r.setSize(r.size() + QSize(dw, grow));
            } else if (button) {
                r.translate(dw, r.top() >= list.bottom() ? grow : 0);
            } else if (r.top() >= list.bottom()) {
                r.translate(0, grow);
                if (r.right() >= list.right())
                    r.setWidth(r.width() + dw);
            }
        }
        p.widget->setGeometry(r);
    }
    if (bar_ && bar > 0)
        bar_->setGeometry(8, designed_.height() + dh, form_->width() - 16, bar);
}

void TFormGrowth::SaveSize() const
{
    const QWidget* window = form_->window();
    // A window 640 high with a bar of 40 on show is stored as 600; RestoreSize adds the bar back
    // only if it is shown then.
    QSettings().setValue(kSize, window->size() - QSize(0, BarHeight()));
}

void TFormGrowth::RestoreSize()
{
    // A missing setting gives an invalid size, and the window keeps its own.
    const QSize size = QSettings().value(kSize).toSize();
    if (size.isValid())
        form_->window()->resize(size + QSize(0, BarHeight()));
}

bool TFormGrowth::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == form_)
            Layout();
        // Only what the user (or the window manager) did is remembered.
        if (watched == form_->window() && event->spontaneous() && form_->window()->isVisible())
            SaveSize();
    }
    return QObject::eventFilter(watched, event);
}
