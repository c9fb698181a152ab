/*
 * Lets the user pick a recovery copy and recover, discard or compare it, and builds the text of
 * that comparison. The constructor fills a list with one row for each item and stores the item's
 * index in the row; Selected reads it back, and the button slots pass it to the two callbacks.
 * When a callback returns true, Done deletes the row, and the dialog closes after the last one.
 * ShowNote follows the current row and sets the buttons and the note to match it. Comparing
 * changes neither the list nor the items.
 */
#include "ui/recover/frmRecover.h"

#include "document/MapFile.h"
#include "interchange/MapDiff.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Holds the item's index in items_, which isn't the row number once a row is gone: with three
// items and the first one done, row 0 holds index 1.
constexpr int kIndexRole = Qt::UserRole;

// A map file read as the editor reads it; the reader's message, if any.
struct TReadMap {
    TMapLists doc;
    int32_t variant = 1;
    std::string message;
};

// The message tells the caller of trouble: doc is handed back either way with what LoadMap put in
// it, and variant stays 1 unless LoadMap sets it.
TReadMap Read(const QString& path)
{
    TReadMap m;
    TQuietEvents events;
    LoadMap(QFile::encodeName(path).toStdString(), m.doc, m.variant, events);
    m.message = events.last;
    return m;
}

} // namespace

QString RecoveryDiffText(const QString& original, const QString& copy)
{
    const TReadMap disk = Read(original);
    const TReadMap saved = Read(copy);
    // Both paths go into one arg() call, which fills the places in a single pass; chained calls
    // would also replace a "%2" that is part of the first path.
    QString head = QStringLiteral("--- %1 (the file on disk)\n+++ %2 (the recovery copy)\n").arg(original, copy);
    if (!disk.message.empty())
        head += QStringLiteral("The file on disk: %1; what could be read is compared.\n")
                    .arg(QString::fromStdString(disk.message));
    if (!saved.message.empty())
        head += QStringLiteral("The copy: %1; what could be read is compared.\n")
                    .arg(QString::fromStdString(saved.message));
    const interchange::TSavedView a(disk.doc, disk.variant), b(saved.doc, saved.variant);
    const interchange::TMapDiff d = interchange::DiffMaps(a, b);
    if (d.Same())
        return head + QStringLiteral("\nThe copy holds the same map as the file on disk.\n");
    return head + "\n" + QString::fromStdString(interchange::DiffText(d, a, b));
}

TfrmRecover::TfrmRecover(std::vector<TRecoverItem> items, TAction recover, TAction discard, QWidget* parent)
    : QDialog(parent)
    , items_(std::move(items))
    , recover_(std::move(recover))
    , discard_(std::move(discard))
    , list_(new QTreeWidget(this))
    , note_(new QLabel(this))
{
    setObjectName(QStringLiteral("frmRecover"));
    setWindowTitle(QStringLiteral("Recover unsaved maps \u2013 Tessera Editor"));
    setModal(true);
    resize(820, 260);

    auto* heading = new QLabel(QStringLiteral("The editor ended without saving these maps. Their last recovery "
                                              "copies are kept until you recover or discard them."),
                               this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    heading->setWordWrap(true);

    list_->setObjectName(QStringLiteral("lvCopies"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("Map"), QStringLiteral("Copy written"), QStringLiteral("Holds")});
    list_->setAccessibleName(QStringLiteral("Unsaved maps"));
    for (int i = 0; i < int(items_.size()); ++i) {
        const TRecoverItem& item = items_[size_t(i)];
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, item.original.isEmpty() ? QStringLiteral("unsaved map") : item.original);
        row->setToolTip(0, item.original.isEmpty() ? QStringLiteral("A map that was never saved") : item.original);
        row->setText(1, item.written);
        row->setText(2, item.contents.isEmpty() ? QStringLiteral("unknown (no description)") : item.contents);
        row->setData(0, kIndexRole, i);
    }
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(false);

    note_->setObjectName(QStringLiteral("lblNote"));
    note_->setWordWrap(true);
    // Paths and change texts go into this label; as plain text, a "<" or "&" in them shows as it
    // is.
    note_->setTextFormat(Qt::PlainText);

    auto* buttons = new QDialogButtonBox(this);
    // The role sets the button's place but closes nothing: the box's accepted signal isn't
    // connected here, so the dialog stays open for the next copy.
    recoverButton_ = buttons->addButton(QStringLiteral("&Recover"), QDialogButtonBox::AcceptRole);
    recoverButton_->setObjectName(QStringLiteral("btnRecover"));
    recoverButton_->setToolTip(QStringLiteral("Make the copy the window's map, marked changed; Undo brings back "
                                              "the map it replaces"));
    diffButton_ = buttons->addButton(QStringLiteral("Show &differences"), QDialogButtonBox::ActionRole);
    diffButton_->setObjectName(QStringLiteral("btnShowDifferences"));
    diffButton_->setToolTip(QStringLiteral("Compare the copy with the map's file on disk, record by record"));
    discardButton_ = buttons->addButton(QStringLiteral("D&iscard"), QDialogButtonBox::DestructiveRole);
    discardButton_->setObjectName(QStringLiteral("btnDiscard"));
    discardButton_->setToolTip(QStringLiteral("Put the copy aside in recovery/discarded (the newest five are kept "
                                              "there)"));
    QPushButton* later = buttons->addButton(QStringLiteral("&Later"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("btnLater"));
    later->setToolTip(QStringLiteral("Keep the copies and offer them again at the next start"));
    // The buttons act on the selection; only Later closes the window.
    connect(recoverButton_, &QPushButton::clicked, this, &TfrmRecover::btnRecoverClick);
    connect(diffButton_, &QPushButton::clicked, this, &TfrmRecover::btnDiffClick);
    connect(discardButton_, &QPushButton::clicked, this, &TfrmRecover::btnDiscardClick);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    recoverButton_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(list_, 1);
    layout->addWidget(note_);
    layout->addWidget(buttons);

    connect(list_, &QTreeWidget::currentItemChanged, this, &TfrmRecover::ShowNote);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &TfrmRecover::btnRecoverClick);
    // Selecting comes after the connections and after the buttons exist, since ShowNote runs from
    // the signal and uses all three. With no items the current row is null, and the direct call of
    // ShowNote below turns the buttons off.
    list_->setCurrentItem(list_->topLevelItem(0));
    list_->setFocus();
    ShowNote();
}

// Counts rows, since items_ keeps its entries after they are done.
int TfrmRecover::Remaining() const { return list_->topLevelItemCount(); }

int TfrmRecover::Selected() const
{
    const QTreeWidgetItem* row = list_->currentItem();
    return row ? row->data(0, kIndexRole).toInt() : -1;
}

void TfrmRecover::ShowNote()
{
    const int i = Selected();
    recoverButton_->setEnabled(i >= 0);
    discardButton_->setEnabled(i >= 0);
    // A map never saved has no file to compare with. The test of i comes first, as -1 must not
    // index items_.
    diffButton_->setEnabled(i >= 0 && !items_[size_t(i)].original.isEmpty());
    if (i < 0) {
        note_->clear();
        return;
    }
    const TRecoverItem& item = items_[size_t(i)];
    // The first case that fits wins, so a change on disk is told before anything else. For an item
    // with original "maps/a.BIN" and no diskChange, the last case names just "a.BIN".
    if (!item.diskChange.isEmpty())
        note_->setText(QStringLiteral("The file on disk changed after this map was loaded or last saved: %1. Show "
                                      "differences compares the two.")
                           .arg(item.diskChange));
    else if (item.original.isEmpty())
        note_->setText(QStringLiteral("This map was never saved; Recover brings it back without a file name."));
    else
        note_->setText(QStringLiteral("Recover brings the copy back as the map of %1, marked changed.")
                           .arg(QFileInfo(item.original).fileName()));
}

void TfrmRecover::Done(int row)
{
    // Deleting a tree item takes it out of the widget. items_ is left alone, so the indexes stored
    // in the other rows stay valid.
    delete list_->topLevelItem(row);
    if (list_->topLevelItemCount() == 0)
        accept();
    else
        ShowNote();
}

void TfrmRecover::btnRecoverClick()
{
    const int i = Selected();
    // The row is looked up after the callback has returned true; on false it stays in the list and
    // can be tried again.
    if (i >= 0 && recover_(i))
        Done(list_->indexOfTopLevelItem(list_->currentItem()));
}

void TfrmRecover::btnDiscardClick()
{
    const int i = Selected();
    if (i >= 0 && discard_(i))
        Done(list_->indexOfTopLevelItem(list_->currentItem()));
}

void TfrmRecover::btnDiffClick()
{
    const int i = Selected();
    // The slot is public, so it can be called while the button is disabled.
    if (i < 0 || items_[size_t(i)].original.isEmpty())
        return;
    const TRecoverItem& item = items_[size_t(i)];
    // exec() below runs until the view is closed, so the view can live on the stack; its children
    // go with it.
    QDialog view(this);
    view.setObjectName(QStringLiteral("frmRecoverDiff"));
    view.setWindowTitle(QStringLiteral("Differences \u2013 %1").arg(QFileInfo(item.original).fileName()));
    view.resize(640, 400);
    auto* text = new QPlainTextEdit(&view);
    text->setObjectName(QStringLiteral("edDifferences"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setPlainText(RecoveryDiffText(item.original, item.copy));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, &view);
    connect(close, &QDialogButtonBox::rejected, &view, &QDialog::reject);
    auto* layout = new QVBoxLayout(&view);
    layout->addWidget(text);
    layout->addWidget(close);
    view.exec();
}
