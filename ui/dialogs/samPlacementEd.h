#pragma once
// Edits or adds one SAM site position.

#include "document/MapDocument.h"

#include <QDialog>

#include <cstdint>
#include <memory>

namespace Ui { class frmSamPlacementEd; }

class TfrmSamPlacementEd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSamPlacementEd(QWidget* parent = nullptr);
    ~TfrmSamPlacementEd() override;

    TMapLists* Lists = nullptr; // not owned
    int32_t Index = 0;
    bool AddMode = false;

    // Back to how a new dialog starts: empty fields, its designed place,
    // the focus in its first field.
    void StartAnew();
    void LoadRecord(int32_t index);

public slots:
    void btnOKClick();

private:
    std::unique_ptr<Ui::frmSamPlacementEd> ui;
};

bool EditSAM(TMapLists& lists, int32_t index);
bool AddSAM(TMapLists& lists, int32_t& newIndex);
