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
class TListBox;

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
    // The Load command after its dialog: FileName := path, read it and show
    // what the document then holds. Also used for a file named at start.
    void LoadFile(const QString& path);
    bool LoadMap();
    bool SaveMap();
    void ShowFormat();
    void ShowTemplate(int32_t index);
    void FillPlacementLists();
    // The view reset that follows every emptying of the document.
    void ResetViews();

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
    void FormCreate();
    void RefillKeysiteList();

    std::unique_ptr<Ui::TfrmMain> ui;
};
