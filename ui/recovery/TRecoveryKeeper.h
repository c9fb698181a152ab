#pragma once
// Keeps a recovery copy of the window's document while it holds unsaved
// changes: within the interval after the first change, then at most once
// per interval while changes go on, never when nothing changed since the
// last copy. The document is encoded on the window's thread in short
// slices between events (it is never read elsewhere) and written by a
// thread of its own, so a large map does not hold up the window.

#include "ui/recovery/CopyWriter.h"
#include "ui/recovery/RecoveryStore.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

class TRecoveryHost;
class TMapEncoder;

class TRecoveryKeeper : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultIntervalMs = 30000;
    // The longest a slice of encoding may keep the window from its events.
    static constexpr int kSliceMs = 4;

    TRecoveryKeeper(TRecoveryHost& host, const QString& root, int intervalMs, QObject* parent = nullptr);
    ~TRecoveryKeeper() override; // finishes writing; removes nothing

    // The recovery folder under the application's data folder.
    static QString DefaultRoot();
    // The interval: TESSERA_RECOVERY_INTERVAL_MS when set (for tests), else 30 s.
    static int IntervalFromEnvironment();

    // After every command, Undo and Redo that may have changed the document.
    void DocumentChanged();
    // The document now matches its file, or differs from it again.
    void ModifiedChanged(bool modified);
    // Writes a copy at once when the document changed since the last one,
    // and returns when every copy is on disk.
    void WriteNow();
    // The editor closes with nothing unsaved (or the user discarded it):
    // every copy of this editor goes, and no more are written.
    void CloseCleanly();
    // Takes over a copy of an editor that is gone as this editor's copy;
    // its new number, or 0 when it could not be moved.
    int Adopt(const recovery::TFoundCopy& copy);

    QString Root() const { return root_; }
    std::string Session() const { return session_; }
    // This editor's folder (empty until its first copy).
    QString SessionFolder() const;
    int Writes() const { return writes_.load(); }
    // A copy is being encoded or written.
    bool Busy() const;

signals:
    // A copy was written (ok) or could not be.
    void CopyWritten(int n, bool ok);

private:
    void Due();
    void Start();
    void Slice();
    void Finish();
    bool EnsureSession();

    TRecoveryHost& host_;
    QString root_;
    QTimer due_;
    QTimer slice_;
    std::optional<recovery::TSessionLock> lock_;
    std::string session_;
    int lastNumber_ = 0;
    uint64_t changes_ = 0;  // DocumentChanged calls so far
    uint64_t copiedAt_ = 0; // changes_ when the last copy was encoded
    uint64_t encodingAt_ = 0;
    std::unique_ptr<TMapEncoder> encoder_;
    recovery::TCopyInfo info_;
    bool closed_ = false;
    std::atomic<int> writes_ {0};
    std::atomic<int> pending_ {0};
    // Last: its thread stops first when the keeper goes.
    std::unique_ptr<recovery::TCopyWriter> writer_;
};
