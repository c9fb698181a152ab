#pragma once
// Edits or adds one keysite: the template it uses and its X/Z position.

#include "document/MapDocument.h"

#include <QDialog>

#include <cstdint>
#include <memory>

namespace Ui { class frmKeysitePlacementEd; }

class TfrmKeysitePlacementEd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKeysitePlacementEd(QWidget* parent = nullptr);
    ~TfrmKeysitePlacementEd() override;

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
    std::unique_ptr<Ui::frmKeysitePlacementEd> ui;
};

bool EditKeysite(TMapLists& lists, int32_t index);
bool AddKeysite(TMapLists& lists, int32_t& newIndex);
