#pragma once
// What keeps the user's work safe around the main window beyond its own
// commands: recovery copies (and, at start-up, the offer of those that an
// editor which ended without saving left behind), the watch on the map's
// file with its bar, and the bar that says when New or Load replaced a map
// with unsaved changes. Joined to the form through its signals, its
// actions and a few of its operations; the form knows nothing of it.

#include <QObject>
#include <QString>

#include <memory>

class QMainWindow;
class TDiskWatch;
class TFormRecoveryHost;
class TNoticeBar;
class TRecoveryKeeper;
class TfrmMain;

class TEditorGuards : public QObject {
    Q_OBJECT

public:
    TEditorGuards(TfrmMain& form, QMainWindow& window, const QString& recoveryRoot, int intervalMs);
    ~TEditorGuards() override;

    // Start-up: offers the copies of editors that are gone (frmRecover),
    // then loads file as the Load command would, unless a copy of that same
    // file was recovered. An empty file loads nothing.
    void Start(const QString& file);
    // The window has closed with the user's consent: no copy is needed.
    void Closed();
    // Writes a copy of unsaved changes now and waits until it is on disk.
    void WriteCopiesNow();

    TRecoveryKeeper& Keeper() { return *keeper_; }
    TDiskWatch& Watch() { return *watch_; }
    TNoticeBar* ReplacedBar() const { return replacedBar_; }
    TNoticeBar* DiskBar() const { return diskBar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Offers the copies; true when one of them was a copy of file.
    bool OfferCopies(const QString& file);

    TfrmMain& form_;
    QMainWindow& window_;
    std::unique_ptr<TFormRecoveryHost> host_;
    std::unique_ptr<TRecoveryKeeper> keeper_;
    std::unique_ptr<TDiskWatch> watch_;
    TNoticeBar* replacedBar_;
    TNoticeBar* diskBar_;
};
