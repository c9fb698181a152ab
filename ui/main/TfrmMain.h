#pragma once
// The main window: owns the document, runs the file commands, browses the
// templates and lists the placements. Every command that changes the
// document leaves a step in its history, which Undo and Redo walk.

#include "document/EditHistory.h"
#include "document/FileStamp.h"
#include "document/MapDocument.h"
#include "ui/edit/EditHost.h"
#include "ui/find/FindBar.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

namespace Ui {
class TfrmMain;
}
class QAction;
class TListBox;
class TfrmMap;
class QCloseEvent;
class TEditCommands;
class TFormGrowth;

class TFindBridge;

// "example.BIN" for the path of a map's file; "A map never saved" for none.
QString MapName(const std::string& path);

class TfrmMain : public QWidget, private TEditHost {
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The document and its file.
    int32_t RouteFormat = 1; // 1 MIRO, 0 TAVA
    TMapLists Lists;
    QString FileName;

    void ClearMap();
    // The Load command after its dialog: FileName := path, read it and show
    // what the document then holds. Also used for a file named at start.
    void LoadFile(const QString& path);
    bool LoadMap();
    bool SaveMap();
    void ShowFormat();
    void ShowTemplate(int32_t index);
    void FillPlacementLists();
    // After a template Delete or its Undo renumbered the keysites that name
    // template `index` or a later one: their lines read anew, none selected.
    void ShowKeysitesRenumbered(int32_t index);
    // The view reset that follows every emptying of the document.
    void ResetViews();

    // The map window: made when first shown, shown and hidden by actMap
    // (Ctrl+M). MapWindow() is null until then.
    QAction* MapAction() const { return actMap_; }
    TfrmMap* MapWindow() const { return map_.get(); }
    // Shows the map when it was open when the editor last closed.
    void RestoreMapWindow();
    // Selects the line of a placement (scrolled into view) and does what a
    // user's click on that line does.
    void SelectPlacement(TPlacementKind kind, int index);

    // Sets X and Z of a keysite, airbase or SAM as a confirmed Edit that typed
    // those numbers would (its line rewritten and selected), as one undo step.
    // False, and nothing changed, for an index outside its list or a value that
    // is not finite.
    bool MovePlacement(TPlacementKind kind, int index, float x, float z);

    // The document differs from its file (or from the empty start).
    bool IsModified() const { return modified_; }
    const TEditHistory& History() const { return history_; }
    // The file the document was last read from or written to, as the disk
    // showed it then, and its recovery copy; New and Load replace it.
    TDocumentOrigin& Origin() { return origin_; }

    // Makes doc the window's document as Load makes a file's: one undo step
    // brings back the one it replaces. It is marked changed, since it is not
    // what its file holds. stepName is what Undo names ("Recover map.BIN").
    void RecoverDocument(TMapLists doc, int32_t routeFormat, const QString& fileName, TDocumentOrigin origin,
                         const QString& stepName);

    // The actions of the keys and of the shell's menus; the window owns them.
    QAction* NewAction() const { return actNew_; }
    QAction* LoadAction() const { return actLoad_; }
    QAction* SaveAction() const { return actSave_; }
    QAction* QuitAction() const { return actQuit_; }
    QAction* UndoAction() const { return actUndo_; }
    QAction* RedoAction() const { return actRedo_; }
    // Edit > Find (Ctrl+F): the find bar under the form.
    QAction* FindAction() const { return actFind_; }
    TFindBar* FindBar() const { return findBar_; }
    // Cut, Copy, Paste, Duplicate, Delete, Copy template, Move by.
    const TEditCommands& Commands() const { return *commands_; }
    // The window's size as the user last left it.
    void RestoreWindowSize();
    // The template whose 3D objects lb3DObjects lists (-1: none).
    int32_t TemplateOnShow() const { return shownTemplate_; }
    TListBox* PlacementBox(TPlacementKind kind) const;

    // Before the window closes: asks to save unsaved changes. False when the
    // window must stay open (Cancel, or a save that was cancelled or failed).
    bool ConfirmClose();
    // Log-out: the same question when the session allows it; false cancels.
    bool CommitData(bool mayAsk);

signals:
    // After every command, Undo and Redo that may have changed the document.
    void DocumentChanged();
    // After New and Load and their Undo and Redo, before DocumentChanged.
    void DocumentReplaced();
    void ModifiedChanged(bool modified);
    // New or Load has just replaced a document with unsaved changes, which
    // Undo brings back.
    void UnsavedMapReplaced();
    // Save wrote the document to FileName.
    void Saved();
    // The close question is about to be asked (or closing loses nothing).
    void CloseQuestionComing();
    // A line of a placement list was selected, by the user or the program
    // (index -1: that list lost its selection).
    void PlacementSelected(TPlacementKind kind, int index);
    // A passing note for the status line.
    void StatusMessage(const QString& text);

public slots:
    void Undo();
    void Redo();

    void btnNewClick();
    void btnLoadClick();
    void btnSaveClick();
    void btnChangeModeClick();
    void sedTemplateNumberChange();
    void lb3DObjectsClick();

    void btnAddTemplateClick();
    void btnEditTemplateClick();
    void btnDeleteTemplateClick();

    void lbKeysiteClick();
    void btnKeySiteAddClick();
    void btnKeysiteEditClick();
    void btnKeysiteDeleteClick();
    void btnAirfieldAddClick();
    void btnAirfieldEditClick();
    void btnAirfieldDeleteClick();
    void btnSAMAddClick();
    void btnSAMEditClick();
    void btnSAMDeleteClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class MapBridge;

    // TEditHost
    TMapLists& EditDocument() override { return Lists; }
    int32_t EditVariant() const override { return RouteFormat; }
    int32_t ShownTemplate() const override { return shownTemplate_; }
    TfrmMap* EditMap() const override { return map_.get(); }
    void CommitEdit(std::unique_ptr<TEditStep> step, const TStepFocus& focus) override;
    void ShowEditStatus(const QString& text) override;

    void FormCreate();
    void CreateActions();
    void RefillKeysiteList();
    void RefillPlacementList(TPlacementKind kind);
    // The count, the spinner at `shown` and that template on show.
    void ShowTemplateCount(int32_t shown);
    void ShowMap(bool show);
    void MapDocumentChanged(bool replaced);
    // Steps 4 to 8 of Load: the views show the document from template 0.
    void ShowLoadedDocument();
    bool SaveCommand();
    // Whether the save may write to path: asks before replacing another
    // existing file, or the own file that another program changed.
    bool MayReplace(const QString& path, const QString& ownFile);
    void AddStep(std::unique_ptr<TEditStep> step);
    // Adds the step of a command that changed the document (none: no change).
    void Record(std::unique_ptr<TEditStep> step);
    void ShowStep(const TStepFocus& focus);
    void UpdateHistoryState();
    void ShowModified(bool modified);

    std::unique_ptr<Ui::TfrmMain> ui;
    TEditHistory history_;
    // Steps the history dropped, freed a moment after their command.
    std::vector<std::unique_ptr<TEditStep>> dropped_;
    static constexpr int kFreeDroppedAfterMs = 250;
    bool modified_ = false;
    bool closeConfirmed_ = false; // log-out was answered; closing asks no more
    QString previousFileName_; // FileName before the Load that runs
    TDocumentOrigin origin_;
    bool loadReplaced_ = false;
    QAction* actNew_ = nullptr;
    QAction* actLoad_ = nullptr;
    QAction* actSave_ = nullptr;
    QAction* actQuit_ = nullptr;
    QAction* actUndo_ = nullptr;
    QAction* actRedo_ = nullptr;
    QAction* actMap_ = nullptr;
    QAction* actFind_ = nullptr;
    std::unique_ptr<TFindBridge> findBridge_;
    TFindBar* findBar_ = nullptr;
    TEditCommands* commands_ = nullptr;
    TFormGrowth* growth_ = nullptr;
    int32_t shownTemplate_ = -1; // the template whose objects lb3DObjects lists
    std::unique_ptr<MapBridge> mapBridge_;
    std::unique_ptr<TfrmMap> map_;
    // DocumentReplaced came and its DocumentChanged has not yet: the map
    // refits once instead of refitting and then refreshing again.
    bool mapReplacePending_ = false;
};
