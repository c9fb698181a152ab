#pragma once
// Edits or adds one airfield: its object name and X/Z position.

#include "document/MapDocument.h"

#include <QDialog>

#include <cstdint>
#include <memory>

namespace Ui { class frmAirbasePlacementEd; }

class TfrmAirbasePlacementEd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAirbasePlacementEd(QWidget* parent = nullptr);
    ~TfrmAirbasePlacementEd() override;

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
    std::unique_ptr<Ui::frmAirbasePlacementEd> ui;
};

bool EditAirbase(TMapLists& lists, int32_t index);
bool AddAirbase(TMapLists& lists, int32_t& newIndex);
