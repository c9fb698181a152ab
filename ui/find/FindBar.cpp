/*
 * Searches while the user types and steps through the matches, holding them as entry numbers of
 * the index and leaving it to the host to show, highlight and focus them. Open builds the index
 * and takes the starting point from the control that had the focus. Typed text goes through
 * Search, and each step to a match ends in Go, which moves current_ and anchor_ together. Close
 * drops index and matches, so the next Open builds them anew. A document change while the bar is
 * open queues one Refresh, which indexes and searches again without choosing a match.
 */
#include "ui/find/FindBar.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using findtext::TFindResult;

namespace {

// The phrase as the file's 8-bit names hold it; false when a character has
// no byte there (it can match nothing).
bool Latin1(const QString& text, std::string& out)
{
    out.clear();
    out.reserve(size_t(text.size()));
    for (QChar c : text) {
        // U+00E9 becomes the byte 0xE9, while U+20AC has no byte and fails. On failure out still
        // holds the characters before it, so callers clear the result instead of searching for it.
        if (c.unicode() > 0xFF)
            return false;
        out.push_back(char(c.unicode()));
    }
    return true;
}

} // namespace

TFindBar::TFindBar(TFindHost& host, QWidget* parent)
    : QWidget(parent)
    , host_(host)
    , edtFind_(new QLineEdit(this))
    , btnNext_(new QPushButton("Next", this))
    , btnPrevious_(new QPushButton("Previous", this))
    , lblFindCount_(new QLabel(this))
{
    setObjectName("findBar");
    auto* label = new QLabel("Find:", this);
    label->setObjectName("lblFind");
    label->setBuddy(edtFind_);
    edtFind_->setObjectName("edtFind");
    edtFind_->setAccessibleName("Find");
    edtFind_->setToolTip("A phrase: case and runs of blanks do not matter. Enter or F3: next, "
                         "Shift+Enter or Shift+F3: previous, Esc: close");
    btnNext_->setObjectName("btnFindNext");
    btnNext_->setToolTip("Next match (Enter, F3)");
    btnPrevious_->setObjectName("btnFindPrevious");
    btnPrevious_->setToolTip("Previous match (Shift+Enter, Shift+F3)");
    lblFindCount_->setObjectName("lblFindCount");
    lblFindCount_->setTextFormat(Qt::PlainText);
    lblFindCount_->setMinimumWidth(110);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("btnFindClose");
    close->setToolTip("Close the find bar (Esc)");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(label);
    layout->addWidget(edtFind_, 1);
    layout->addWidget(btnPrevious_);
    layout->addWidget(btnNext_);
    layout->addWidget(lblFindCount_);
    layout->addWidget(close);

    connect(edtFind_, &QLineEdit::textChanged, this, &TFindBar::TextChanged);
    connect(btnNext_, &QPushButton::clicked, this, &TFindBar::FindNext);
    connect(btnPrevious_, &QPushButton::clicked, this, &TFindBar::FindPrevious);
    connect(close, &QPushButton::clicked, this, &TFindBar::Close);
    edtFind_->installEventFilter(this);
    // F3 anywhere in the window while the bar is shown; Esc inside the bar.
    const auto key = [this](const char* name, QKeySequence keys, Qt::ShortcutContext context, auto slot) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        action->setShortcutContext(context);
        // The shortcut works only through a widget that owns the action; that widget and the
        // context then decide when it fires.
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
    };
    key("actFindNext", QKeySequence(Qt::Key_F3), Qt::WindowShortcut, &TFindBar::FindNext);
    key("actFindPrevious", QKeySequence(Qt::SHIFT | Qt::Key_F3), Qt::WindowShortcut, &TFindBar::FindPrevious);
    key("actFindClose", QKeySequence(Qt::Key_Escape), Qt::WidgetWithChildrenShortcut, &TFindBar::Close);
    // Hidden explicitly, so that showing the parent does not bring up the bar as well.
    hide();
}

TFindBar::~TFindBar() = default;

void TFindBar::Open()
{
    // Read before the bar takes the focus; afterwards this would be edtFind_ itself.
    QWidget* from = QApplication::focusWidget();
    const bool inside = from && isAncestorOf(from);
    if (!isVisible()) {
        show();
        emit Opened(true);
    }
    edtFind_->setFocus(Qt::ShortcutFocusReason);
    edtFind_->selectAll();
    // Must come before EntryOf below, which can place the user's record only in a built index.
    if (!indexed_) {
        index_.Build(host_.FindDocument());
        indexed_ = true;
        current_ = TFindResult::kNone;
    }
    // Opened again from inside the bar, the search keeps its anchor and so stays on its match.
    // From outside it starts at the user's record, or at the first entry when there is none.
    if (!inside) {
        returnTo_ = from;
        const size_t start = index_.EntryOf(host_.FindStart(from));
        anchor_ = start == TFindResult::kNone ? 0 : start;
        current_ = TFindResult::kNone;
    }
    // Text left from the last time emits no textChanged, so it is searched here.
    if (!edtFind_->text().isEmpty())
        Search();
}

void TFindBar::Close()
{
    if (!isVisible())
        return;
    // Taken while the index still exists: At could not name the record after Clear. With no match
    // on show the index stays -1, which the test below relies on.
    const findtext::TMatch found = current_ != TFindResult::kNone ? index_.At(current_) : findtext::TMatch {};
    host_.HighlightFound(index_, nullptr, {});
    // The focus moves before the bar hides: hiding the focused edit would
    // hand it to the next control, which leaving would then run.
    if (found.index >= 0)
        host_.FocusFound(found);
    else if (returnTo_)
        returnTo_->setFocus(Qt::OtherFocusReason); // nothing found: back where the user was
    else
        edtFind_->clearFocus();
    hide();
    // The index is made again at the next opening: a large map's index is
    // as large as its text.
    index_.Clear();
    result_.Clear();
    indexed_ = false;
    current_ = TFindResult::kNone;
    emit Opened(false);
}

void TFindBar::TextChanged()
{
    // Text that changes while the bar is closed waits for Open, which searches it.
    if (isVisible())
        Search();
}

void TFindBar::Search()
{
    std::string phrase;
    if (!Latin1(edtFind_->text(), phrase))
        result_.Clear();
    else
        result_ = index_.Search(phrase);
    if (result_.Count() == 0) {
        // Nothing found: the selection stays where it was.
        current_ = TFindResult::kNone;
        ShowCount();
        host_.HighlightFound(index_, &result_, {});
        return;
    }
    // Inclusive, so a longer phrase stays on the match on show as long as that still holds it. At
    // entry 70, a further letter moves on only if 70 no longer matches.
    Go(result_.Next(anchor_, true));
}

void TFindBar::FindNext()
{
    if (!isVisible() || result_.Count() == 0)
        return;
    // With no match on show, as after Refresh, the anchor itself may be the answer; otherwise the
    // step must leave current_.
    Go(current_ == TFindResult::kNone ? result_.Next(anchor_, true) : result_.Next(current_, false));
}

void TFindBar::FindPrevious()
{
    if (!isVisible() || result_.Count() == 0)
        return;
    // Previous looks strictly before its argument, so the anchor's own entry comes up only after
    // wrapping.
    Go(result_.Previous(current_ == TFindResult::kNone ? anchor_ : current_));
}

void TFindBar::Go(size_t entry)
{
    if (entry == TFindResult::kNone)
        return;
    // Set before the host is called and before ShowCount, which works out the rank from current_.
    current_ = anchor_ = entry;
    const findtext::TMatch match = index_.At(entry);
    host_.ShowFound(match);
    ShowCount();
    host_.HighlightFound(index_, &result_, match);
}

void TFindBar::ShowCount()
{
    if (edtFind_->text().isEmpty())
        lblFindCount_->clear();
    else if (result_.Count() == 0)
        lblFindCount_->setText("No match");
    else if (current_ != TFindResult::kNone && result_.Has(current_))
        lblFindCount_->setText(QString("%1 of %2").arg(result_.Rank(current_)).arg(result_.Count()));
    else
        lblFindCount_->setText(QString("%1 %2").arg(result_.Count()).arg(result_.Count() == 1 ? "match" : "matches"));
}

void TFindBar::DocumentChanged()
{
    if (!isVisible()) {
        // Nothing is indexed while the bar is closed; the mark makes the next Open do it.
        indexed_ = false;
        return;
    }
    // Once for a burst of changes, after the command has shown its own.
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    // Zero delay runs Refresh once control is back in the event loop. With this as the context,
    // the call is dropped if the bar is destroyed first.
    QTimer::singleShot(0, this, &TFindBar::Refresh);
}

void TFindBar::HighlightAgain()
{
    if (isVisible())
        host_.HighlightFound(index_, &result_, current_ != TFindResult::kNone ? index_.At(current_) : findtext::TMatch {});
}

void TFindBar::Refresh()
{
    // Cleared before the early return; if it stayed set, no later change would queue a refresh.
    refreshQueued_ = false;
    if (!isVisible())
        return;
    index_.Build(host_.FindDocument());
    // The records may have moved: the next search starts where the match
    // on show was, and none is on show until then.
    if (current_ != TFindResult::kNone)
        anchor_ = current_;
    current_ = TFindResult::kNone;
    std::string phrase;
    // result_ is a copy, because the reference Search returns is only good until the next search.
    if (Latin1(edtFind_->text(), phrase))
        result_ = index_.Search(phrase);
    else
        result_.Clear();
    ShowCount();
    host_.HighlightFound(index_, &result_, {});
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtFind_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                FindPrevious();
            else
                FindNext();
            // Consumed here, so the edit does not handle Enter as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
