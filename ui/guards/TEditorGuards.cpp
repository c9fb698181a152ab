/*
 * Joins the main form to the recovery keeper, the disk watch and two notice bars, and runs the
 * recovery offer at start-up. The constructor makes the connections: edits and changes of the
 * modified state go to the keeper, a replaced or saved document points the watch at the form's
 * origin stamp, and the watch's reports show or hide the disk bar. Start runs OfferCopies first
 * and lets its result decide whether the named file is still loaded.
 */
#include "ui/guards/TEditorGuards.h"

#include "document/MapFile.h"
#include "platform/qt/Prompts.h"
#include "ui/bars/TNoticeBar.h"
#include "ui/diskwatch/TDiskWatch.h"
#include "ui/guards/FormRecoveryHost.h"
#include "ui/main/TfrmMain.h"
#include "ui/recover/frmRecover.h"
#include "ui/recovery/RecoveryStore.h"
#include "ui/recovery/TRecoveryKeeper.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>


namespace {

QString Decoded(const std::string& path) { return QFile::decodeName(path.c_str()); }

// Rebuilds the stamp the original file had according to the copy's info. OfferCopies compares it
// with the file as it is now, and a recovered document takes it as its origin, so a later save can
// tell whether the file has changed since.
TFileStamp RecordedStamp(const recovery::TCopyInfo& info)
{
    TFileStamp s;
    s.path = info.original;
    s.exists = info.originalExisted;
    s.size = info.originalSize;
    s.mtimeNs = info.originalMtimeNs;
    s.device = info.originalDevice;
    s.inode = info.originalInode;
    return s;
}

} // namespace

// host_ must exist before keeper_, which is built on it; the header declares them in that order,
// so the keeper is also destroyed first. The window, as parent, owns both bars.
TEditorGuards::TEditorGuards(TfrmMain& form, QMainWindow& window, const QString& recoveryRoot, int intervalMs)
    : form_(form)
    , window_(window)
    , host_(std::make_unique<TFormRecoveryHost>(form))
    , keeper_(std::make_unique<TRecoveryKeeper>(*host_, recoveryRoot, intervalMs))
    , watch_(std::make_unique<TDiskWatch>())
    , replacedBar_(new TNoticeBar(QStringLiteral("barReplaced"), &window))
    , diskBar_(new TNoticeBar(QStringLiteral("barChangedOnDisk"), &window))
{
    window.addToolBar(Qt::TopToolBarArea, replacedBar_);
    window.addToolBarBreak(Qt::TopToolBarArea);
    window.addToolBar(Qt::TopToolBarArea, diskBar_);

    QPushButton* undo = replacedBar_->AddButton(QStringLiteral("btnBarUndo"), QStringLiteral("Undo"),
                                                QStringLiteral("Bring back the replaced map with its changes"));
    connect(undo, &QPushButton::clicked, form.UndoAction(), &QAction::trigger);
    QPushButton* reload = diskBar_->AddButton(QStringLiteral("btnBarReload"), QStringLiteral("Reload"),
                                              QStringLiteral("Load the map from disk; Undo brings back the one in "
                                                             "the window"));
    connect(reload, &QPushButton::clicked, this,
            [this] { form_.LoadFile(Decoded(watch_->Followed().path)); });
    QPushButton* keep = diskBar_->AddButton(QStringLiteral("btnBarKeep"), QStringLiteral("Keep mine"),
                                            QStringLiteral("Keep the map in the window; a save over the changed "
                                                           "file still asks first"));
    // The form's origin stamp stays as it was, so MayReplace still sees the difference and asks
    // before a save.
    connect(keep, &QPushButton::clicked, this, [this] {
        watch_->Keep();
        diskBar_->hide();
    });

    connect(&form, &TfrmMain::DocumentChanged, this, [this] {
        replacedBar_->hide(); // it lasts until the next command
        keeper_->DocumentChanged();
    });
    connect(&form, &TfrmMain::ModifiedChanged, keeper_.get(), &TRecoveryKeeper::ModifiedChanged);
    connect(&form, &TfrmMain::CloseQuestionComing, keeper_.get(), &TRecoveryKeeper::WriteNow);
    // The form emits this after DocumentChanged, whose handler above hides the bar; in the other
    // order the notice would vanish at once. MapName also has words for an empty path.
    connect(&form, &TfrmMain::UnsavedMapReplaced, this, [this] {
        const std::vector<std::string> replaced = form_.History().UnsavedReplaced();
        const QString name = MapName(replaced.empty() ? std::string() : replaced.back());
        replacedBar_->Show(QStringLiteral("%1 had unsaved changes when it was replaced. Undo brings it back.")
                               .arg(name));
    });
    // The form sets its origin stamp before it emits DocumentReplaced or Saved, so the watch gets
    // the new file's state and not the old one's. Undo and Redo of a replaced document arrive here
    // too, through DocumentReplaced.
    const auto follow = [this] {
        diskBar_->hide();
        watch_->Follow(form_.Origin().stamp);
    };
    connect(&form, &TfrmMain::DocumentReplaced, this, follow);
    connect(&form, &TfrmMain::Saved, this, [this, follow] {
        replacedBar_->hide();
        follow();
    });
    connect(watch_.get(), &TDiskWatch::Changed, this, [this](const QString& path, const QString& what) {
        diskBar_->Show(QStringLiteral("The map on disk was changed by another program: %1.")
                           .arg(QFileInfo(path).fileName()),
                       QStringLiteral("%1: %2.").arg(path, what));
    });
    connect(watch_.get(), &TDiskWatch::Restored, diskBar_, &QWidget::hide);
    window.installEventFilter(this);
}

// Defined here because the header only declares the types behind the unique_ptrs, and deleting
// them needs the full definitions.
TEditorGuards::~TEditorGuards() = default;

bool TEditorGuards::eventFilter(QObject* watched, QEvent* event)
{
    // Checks when the user comes back to the window, for instance from the program that changed
    // the file. The event itself is passed on.
    if (watched == &window_ && event->type() == QEvent::WindowActivate)
        watch_->Check();
    return QObject::eventFilter(watched, event);
}

void TEditorGuards::Closed() { keeper_->CloseCleanly(); }

void TEditorGuards::WriteCopiesNow() { keeper_->WriteNow(); }

void TEditorGuards::Start(const QString& file)
{
    const bool recoveredFile = OfferCopies(file);
    if (!file.isEmpty() && !recoveredFile)
        form_.LoadFile(file);
}

// Flattens the copies of the orphan sessions into refs, sorts them, and builds one dialog item per
// ref in the same order. The dialog's callbacks get a row number and look it up in refs, so
// neither refs nor orphans may be reordered while it is open.
bool TEditorGuards::OfferCopies(const QString& file)
{
    const std::filesystem::path root(QFile::encodeName(keeper_->Root()).toStdString());
    std::vector<recovery::TOrphanSession> orphans = recovery::FindOrphans(root, keeper_->Session());
    if (orphans.empty())
        return false;

    // Copies of the file named at start come first.
    const QString wanted = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    struct TRef {
        size_t session, copy;
    };
    std::vector<TRef> refs;
    for (size_t s = 0; s < orphans.size(); ++s)
        for (size_t c = 0; c < orphans[s].copies.size(); ++c)
            refs.push_back({s, c});
    // Both paths are made absolute, so a relative name at start still matches. Without readable
    // info the original is unknown and nothing matches.
    const auto ofFile = [&](const TRef& r) {
        const recovery::TFoundCopy& copy = orphans[r.session].copies[r.copy];
        return !wanted.isEmpty() && copy.infoRead && QFileInfo(Decoded(copy.data.original)).absoluteFilePath() == wanted;
    };
    // The newest first, after those of the file named at start.
    std::stable_sort(refs.begin(), refs.end(), [&](const TRef& x, const TRef& y) {
        // With copies written at 10, 30 and 20, only the first of them of the wanted file, the
        // order is 10, 30, 20; equal times keep the order found.
        if (ofFile(x) != ofFile(y))
            return ofFile(x);
        return orphans[x.session].copies[x.copy].data.writtenAt > orphans[y.session].copies[y.copy].data.writtenAt;
    });

    std::vector<TRecoverItem> items;
    for (const TRef& r : refs) {
        const recovery::TFoundCopy& copy = orphans[r.session].copies[r.copy];
        TRecoverItem item;
        item.copy = Decoded(copy.map.string());
        item.written = QString::fromStdString(LocalTimeText(copy.data.writtenAt));
        if (copy.infoRead) {
            item.original = Decoded(copy.data.original);
            item.contents = QString::fromStdString(recovery::CountsText(copy.data));
            const TFileStamp recorded = RecordedStamp(copy.data);
            const TFileStamp now = StampFile(copy.data.original);
            // A map that never had a file has nothing on disk to compare with.
            if (!copy.data.original.empty() && now != recorded)
                item.diskChange = QString::fromStdString(DescribeChange(recorded, now));
        }
        items.push_back(std::move(item));
    }

    bool recoveredFile = false;
    const auto recover = [&](int i) {
        const TRef r = refs[size_t(i)];
        const recovery::TFoundCopy& copy = orphans[r.session].copies[r.copy];
        // The copy is read into a document of its own, so a failed read leaves the form's document
        // untouched.
        TMapLists doc;
        int32_t variant = 1;
        TQuietEvents events;
        if (LoadMap(copy.map.string(), doc, variant, events) != TLoadResult::Loaded) {
            platform::ShowMessage(QString::fromStdString(events.last), window_.findChild<QDialog*>("frmRecover"),
                                  QStringLiteral("The recovery copy %1 cannot be read completely. Discard puts it "
                                                 "aside.")
                                      .arg(Decoded(copy.map.string())));
            return false;
        }
        TDocumentOrigin origin;
        QString name = QStringLiteral("unsaved map");
        if (copy.infoRead) {
            // The info's variant wins over the one LoadMap found; without info the latter stands.
            variant = copy.data.miro ? 1 : 0;
            // The recorded stamp, not the present one: if the file has changed since, a save over
            // it asks first.
            origin.stamp = RecordedStamp(copy.data);
            if (!copy.data.original.empty())
                name = QFileInfo(Decoded(copy.data.original)).fileName();
        }
        origin.copy = keeper_->Adopt(copy);
        // Taken before origin is moved into the call below.
        const QString original = Decoded(origin.stamp.path);
        form_.RecoverDocument(std::move(doc), variant, original, std::move(origin), QStringLiteral("Recover ") + name);
        if (!wanted.isEmpty() && QFileInfo(original).absoluteFilePath() == wanted)
            recoveredFile = true;
        return true;
    };
    const auto discard = [&](int i) {
        const TRef r = refs[size_t(i)];
        const std::string session = orphans[r.session].lock.Folder().filename().string();
        return recovery::DiscardCopy(orphans[r.session].copies[r.copy], root, session);
    };
    {
        TfrmRecover window(std::move(items), recover, discard, &window_);
        window.exec();
    }
    // What was left is offered again at the next start.
    for (recovery::TOrphanSession& s : orphans)
        recovery::RemoveIfEmpty(s.lock.Folder());
    return recoveredFile;
}
