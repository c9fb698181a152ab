/*
 * Keeps recovery copies of the host's document by running two single-shot timers into a background
 * writer. A change arms due_; when it fires, Start builds an encoder and a description, Slice
 * steps the encoder from the event loop, and Finish hands the blocks to the writer. Three counters
 * steer this: changes_ counts edits, encodingAt_ marks the edit being encoded and copiedAt_ the
 * last one handed over. The session folder and its lock are taken only when a copy first needs
 * them. CloseCleanly sets closed_, after which no new encoding starts.
 */
#include "ui/recovery/TRecoveryKeeper.h"

#include "document/MapFile.h"
#include "ui/recovery/RecoveryHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <chrono>
#include <unistd.h>

TRecoveryKeeper::TRecoveryKeeper(TRecoveryHost& host, const QString& root, int intervalMs, QObject* parent)
    : QObject(parent)
    , host_(host)
    , root_(root)
    , writer_(std::make_unique<recovery::TCopyWriter>([this](int n, bool ok) {
        // The writer calls this on its own thread, hence the atomic counters and the queued call
        // that emits CopyWritten on the keeper's thread. writes_ counts failed attempts too.
        ++writes_;
        --pending_;
        QMetaObject::invokeMethod(this, [this, n, ok] { emit CopyWritten(n, ok); }, Qt::QueuedConnection);
    }))
{
    due_.setSingleShot(true);
    due_.setInterval(intervalMs);
    connect(&due_, &QTimer::timeout, this, &TRecoveryKeeper::Due);
    slice_.setSingleShot(true);
    slice_.setInterval(0);
    connect(&slice_, &QTimer::timeout, this, &TRecoveryKeeper::Slice);
}

TRecoveryKeeper::~TRecoveryKeeper()
{
    // The writer's callback uses this object and its counters, so the writer has to finish while
    // they still exist.
    writer_.reset(); // finishes what was posted
}

QString TRecoveryKeeper::DefaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery");
}

int TRecoveryKeeper::IntervalFromEnvironment()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TESSERA_RECOVERY_INTERVAL_MS", &ok);
    // Unset, unparsable, zero and negative values all give the default: "250" yields 250, "0"
    // yields 30000.
    return ok && ms > 0 ? ms : kDefaultIntervalMs;
}

QString TRecoveryKeeper::SessionFolder() const
{
    return lock_ ? QFile::decodeName(lock_->Folder().c_str()) : QString();
}

bool TRecoveryKeeper::Busy() const { return encoder_ != nullptr || pending_.load() > 0; }

void TRecoveryKeeper::DocumentChanged()
{
    ++changes_;
    // A running due_ is not restarted, so steady typing cannot postpone the copy. During encoding
    // no timer is needed, because Slice notices the new value of changes_ itself.
    if (closed_ || !host_.HasUnsavedChanges() || due_.isActive() || encoder_)
        return;
    due_.start();
}

void TRecoveryKeeper::ModifiedChanged(bool modified)
{
    if (modified || closed_)
        return;
    // Nothing in the window differs from its file: its copy holds no work.
    due_.stop();
    slice_.stop();
    encoder_.reset();
    // Marks the present state as copied, so Due and WriteNow have nothing to write until the next
    // change.
    copiedAt_ = changes_;
    const int n = host_.CopyOrigin().copy;
    if (n != 0 && lock_)
        writer_->Remove(lock_->Folder(), n);
}

void TRecoveryKeeper::Due()
{
    if (closed_ || !host_.HasUnsavedChanges() || changes_ == copiedAt_)
        return;
    Start();
    slice_.start();
}

void TRecoveryKeeper::Start()
{
    const TMapLists& doc = host_.CopyDocument();
    encoder_ = std::make_unique<TMapEncoder>(doc, host_.CopyVariant());
    encodingAt_ = changes_;

    const TDocumentOrigin& origin = host_.CopyOrigin();
    recovery::TCopyInfo info;
    info.original = origin.stamp.path;
    info.miro = host_.CopyVariant() != 0;
    info.templates = Count(doc.listTemplates);
    // A negative ObjectCount adds nothing: counts of 3, -1 and 4 give 7.
    for (const TPopTemplate& t : doc.listTemplates)
        info.objects += t.ObjectCount > 0 ? t.ObjectCount : 0;
    info.keysites = Count(doc.listKeysites);
    info.airbases = Count(doc.listAirbases);
    info.sams = Count(doc.listSAMs);
    info.originalExisted = origin.stamp.exists;
    info.originalSize = origin.stamp.size;
    info.originalMtimeNs = origin.stamp.mtimeNs;
    info.originalDevice = origin.stamp.device;
    info.originalInode = origin.stamp.inode;
    info.pid = ::getpid();
    info_ = std::move(info);
}

void TRecoveryKeeper::Slice()
{
    if (!encoder_)
        return;
    using Clock = TMapEncoder::Clock;
    if (changes_ != encodingAt_) {
        // The document changed between two slices: what was encoded is stale.
        if (!host_.HasUnsavedChanges()) {
            encoder_.reset();
            return;
        }
        // Starts over and goes straight on to a step. With encodingAt_ at 5 and changes_ at 7, the
        // new encoding is marked 7.
        Start();
    }
    if (QApplication::activeModalWidget()) {
        // A command is under way and may change the document before it
        // says so: encode all of it in this one turn, from the start.
        Start();
        encoder_->Step(Clock::time_point::max());
    } else if (!encoder_->Step(Clock::now() + std::chrono::milliseconds(kSliceMs))) {
        slice_.start();
        return;
    }
    Finish();
}

void TRecoveryKeeper::Finish()
{
    if (!EnsureSession()) {
        // copiedAt_ stays behind, so the next change or WriteNow tries again.
        encoder_.reset();
        return;
    }
    TDocumentOrigin& origin = host_.CopyOrigin();
    // A document keeps its number once it has one, so later copies go out under the same number.
    if (origin.copy == 0)
        origin.copy = ++lastNumber_;
    info_.writtenAt = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    // Raised before the hand-over, since the writer's thread may lower it at once.
    ++pending_;
    writer_->Write(lock_->Folder(), origin.copy, std::move(encoder_->Blocks()), recovery::InfoToJson(info_));
    copiedAt_ = encodingAt_;
    encoder_.reset();
}

void TRecoveryKeeper::WriteNow()
{
    if (!closed_ && host_.HasUnsavedChanges() && changes_ != copiedAt_) {
        due_.stop();
        slice_.stop();
        Start();
        encoder_->Step(TMapEncoder::Clock::time_point::max());
        Finish();
    }
    writer_->Wait();
}

void TRecoveryKeeper::CloseCleanly()
{
    closed_ = true;
    due_.stop();
    slice_.stop();
    encoder_.reset();
    // Posted writes must end first, or one could land in the folder while it is being removed. The
    // lock is held until the removal is over.
    writer_->Wait();
    if (lock_) {
        std::error_code ec;
        std::filesystem::remove_all(lock_->Folder(), ec);
        lock_.reset();
    }
}

int TRecoveryKeeper::Adopt(const recovery::TFoundCopy& copy)
{
    if (!EnsureSession())
        return 0;
    // The number is used up even when the move fails, so it is not given out twice.
    const int n = ++lastNumber_;
    return recovery::MoveCopy(copy, lock_->Folder(), n) ? n : 0;
}

bool TRecoveryKeeper::EnsureSession()
{
    if (lock_)
        return true;
    const std::filesystem::path root(QFile::encodeName(root_).toStdString());
    // Another editor that looks for copies at this moment may hold a fresh
    // name's lock for a moment: another name then.
    for (int attempt = 0; attempt < 5 && !lock_; ++attempt) {
        session_ = recovery::NewSessionName();
        lock_ = recovery::TSessionLock::Take(root / session_);
    }
    return lock_.has_value();
}
