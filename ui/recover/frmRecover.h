#pragma once
// The window that offers, at start-up, the recovery copies of editors that
// ended without saving: for each, the map's file (or "unsaved map"), when
// the copy was written and what it holds; Recover, Show differences,
// Discard and Later. It knows nothing of the main window: Recover and
// Discard are handed in.

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

struct TRecoverItem {
    QString copy;       // the copy's map file
    QString original;   // the map's file; empty for a map never saved
    QString written;    // when the copy was written, local time
    QString contents;   // "3 templates, 12 3D objects, ..." or empty when unknown
    QString diskChange; // how the file on disk changed since, or empty
};

class TfrmRecover : public QDialog {
    Q_OBJECT

public:
    // Each gets the item's index and says whether it was done; a done item
    // leaves the list, and the window closes when none is left.
    using TAction = std::function<bool(int index)>;

    TfrmRecover(std::vector<TRecoverItem> items, TAction recover, TAction discard, QWidget* parent = nullptr);

    int Remaining() const;

public slots:
    void btnRecoverClick();
    void btnDiffClick();
    void btnDiscardClick();

private:
    int Selected() const; // the item's index, or -1
    void Done(int row);
    void ShowNote();

    std::vector<TRecoverItem> items_;
    TAction recover_;
    TAction discard_;
    QTreeWidget* list_;
    QLabel* note_;
    QPushButton* recoverButton_;
    QPushButton* diffButton_;
    QPushButton* discardButton_;
};

// The record diff between the map file on disk and a copy, as the companion
// prints it; a heading line says what was compared.
QString RecoveryDiffText(const QString& original, const QString& copy);
