#pragma once
// Notices when the map's file changes on disk under the editor: a file
// watcher (on the file and on its folder, so that a program that saves by
// renaming a new file into place is followed) and checks asked for when the
// window is activated. The stamp of size, modification time and inode
// decides; the watcher only says when to look.

#include "document/FileStamp.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

class TDiskWatch : public QObject {
    Q_OBJECT

public:
    explicit TDiskWatch(QObject* parent = nullptr);

    // Follows the file of stamp, as the editor last read or wrote it; a
    // stamp without a path follows nothing.
    void Follow(const TFileStamp& stamp);
    // Looks at the file now: Changed when it differs from the stamp and
    // that state was not reported (or kept) before, Restored when it is back.
    void Check();
    // The user keeps the window's map: this state of the disk is not
    // reported again.
    void Keep();

    const TFileStamp& Followed() const { return known_; }

signals:
    void Changed(const QString& path, const QString& what);
    void Restored();

private:
    void Watch();

    QFileSystemWatcher watcher_;
    QTimer settle_; // a program writes in pieces: look once they stop
    TFileStamp known_;
    TFileStamp reported_;
    bool differs_ = false;
};
