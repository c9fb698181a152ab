#pragma once
// Cut, Copy, Paste, Duplicate, Delete, Copy template and Move by, and the
// keys on a placement line (Enter edits it). They act on the map's
// selection while the map window is the active one, otherwise on the
// focused list's selected line: a keysite, airbase or SAM, or a 3D object
// of the template on show. Each is one undo step.
//
// The actions belong to the form (found by their names) and are put into
// the shell's Edit menu and the map window; the form's controls are reached
// by their names, the document through TEditHost.

#include "document/GroupSteps.h"
#include "ui/edit/EditHost.h"

#include <QObject>
#include <QString>

class QAction;
class QWidget;

class TEditCommands : public QObject {
    Q_OBJECT

public:
    TEditCommands(TEditHost& host, QWidget* form);

    QAction* CutAction() const { return actCut_; }
    QAction* CopyAction() const { return actCopy_; }
    QAction* PasteAction() const { return actPaste_; }
    QAction* DuplicateAction() const { return actDuplicate_; }
    QAction* DeleteAction() const { return actDelete_; }
    QAction* CopyTemplateAction() const { return actCopyTemplate_; }
    QAction* MoveByAction() const { return actMoveBy_; }

public slots:
    void Cut();
    void Copy();
    void Paste();
    void Duplicate();
    void Delete();
    void CopyTemplate();
    void MoveBy();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a command acts on.
    struct TTarget {
        enum class TKind { None, Map, Placements, Object };
        TKind kind = TKind::None;
        TPlacementSet set;  // Map, Placements (one line)
        int32_t templ = -1; // Object
        int32_t line = -1;
    };
    TTarget Target() const;
    // The target's records as a document of their own.
    bool Records(const TTarget& target, TMapLists& records) const;
    // Appends records (already rewired) as one step named by verb; selects
    // the last new line of every list that got one.
    void Append(const TTarget& target, TMapLists records, const QString& verb, int32_t unnamed);
    void DeleteTarget(const TTarget& target, const std::string& verb);
    bool MapActive() const;

    TEditHost& host_;
    QWidget* form_;
    QAction* actCut_;
    QAction* actCopy_;
    QAction* actPaste_;
    QAction* actDuplicate_;
    QAction* actDelete_;
    QAction* actCopyTemplate_;
    QAction* actMoveBy_;
};
