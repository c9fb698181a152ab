/*
 * Compares the followed file's current stamp with a baseline and signals when the two part or
 * agree again. Watcher signals only restart a timer, and its timeout runs Check; Follow sets the
 * baseline known_, while reported_ remembers the last differing state that was announced or kept.
 */
#include "ui/diskwatch/TDiskWatch.h"

#include <QFile>
#include <QFileInfo>

TDiskWatch::TDiskWatch(QObject* parent)
    : QObject(parent)
{
    settle_.setSingleShot(true);
    settle_.setInterval(150);
    connect(&settle_, &QTimer::timeout, this, &TDiskWatch::Check);
    // Each signal starts the 150 ms over: changes noticed at 0, 100 and 200 ms give one Check at
    // about 350 ms.
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
}

void TDiskWatch::Follow(const TFileStamp& stamp)
{
    known_ = stamp;
    reported_ = {};
    settle_.stop();
    const bool wasDiffering = std::exchange(differs_, false);
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    Watch();
    if (wasDiffering)
        emit Restored();
    // A stamp taken just now may already differ (a file changed while read).
    Check();
}

void TDiskWatch::Watch()
{
    if (known_.path.empty())
        return;
    const QString path = QFile::decodeName(known_.path.c_str());
    // A save by rename leaves the watch on the old file: watch the new one.
    if (QFileInfo::exists(path) && !watcher_.files().contains(path))
        watcher_.addPath(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (watcher_.directories().isEmpty() && QFileInfo(folder).isDir())
        watcher_.addPath(folder);
}

void TDiskWatch::Check()
{
    if (known_.path.empty())
        return;
    // QFileSystemWatcher drops a file once it is removed or renamed, so the path is added again on
    // each look.
    Watch();
    const TFileStamp now = StampFile(known_.path);
    if (now == known_) {
        if (std::exchange(differs_, false))
            emit Restored();
        reported_ = {};
        return;
    }
    // Set even for a state already reported or kept, so that Restored still follows when the
    // baseline comes back.
    differs_ = true;
    if (now == reported_)
        return;
    reported_ = now;
    emit Changed(QFile::decodeName(known_.path.c_str()), QString::fromStdString(DescribeChange(known_, now)));
}

void TDiskWatch::Keep()
{
    reported_ = StampFile(known_.path);
}
