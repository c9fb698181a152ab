#pragma once
// The main window: owns the document, runs the file commands, browses the
// templates and lists the placements.

#include "document/MapDocument.h"

#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmMain;
}
class QAction;
class TListBox;
class TfrmMap;

class TfrmMain : public QWidget {
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The document and its file.
    int32_t RouteFormat = 1; // 1 MIRO, 0 TAVA
    TMapLists Lists;
    QString FileName;

    void ClearMap();
    bool LoadMap();
    bool SaveMap();
    void ShowFormat();
    void ShowTemplate(int32_t index);
    void FillPlacementLists();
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
    // Sets X and Z of a placement as a confirmed Edit typing them would, and
    // rewrites and selects its line. False when nothing could change.
    bool MovePlacement(TPlacementKind kind, int index, float x, float z);

signals:
    // A line of a placement list was selected, by the user or the program
    // (index -1: that list lost its selection).
    void PlacementSelected(TPlacementKind kind, int index);

public slots:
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

private:
    class MapBridge;

    void FormCreate();
    void RefillKeysiteList();
    TListBox* PlacementBox(TPlacementKind kind) const;
    void ShowMap(bool show);
    void MapDocumentChanged(bool replaced);

    std::unique_ptr<Ui::TfrmMain> ui;
    QAction* actMap_ = nullptr;
    std::unique_ptr<MapBridge> mapBridge_;
    std::unique_ptr<TfrmMap> map_;
};
