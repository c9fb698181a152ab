#pragma once
// The template dialog: type, the three optional object names and the
// template's run of 3D objects. It writes straight into the document.

#include "document/MapDocument.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmPopTemplateEd;
}
class QCheckBox;
class QLineEdit;

class TfrmPopTemplateEd : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPopTemplateEd(QWidget* parent = nullptr);
    ~TfrmPopTemplateEd() override;

    TMapLists* Lists = nullptr; // not owned
    int32_t Index = 0;
    bool AddMode = false;

    void LoadTemplate(int32_t index);
    void FillObjectList();
    void EnterAddMode();

public slots:
    void chbAppObjectClick();
    void chbBaseObjectClick();
    void chbRouteObjectClick();
    void btnOKClick();
    void btnAddObjectClick();
    void btnEditObjectClick();
    void btnDeleteObjectClick();

protected:
    // Enter on an object line edits that object instead of pressing OK.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetObjectButtonsEnabled(bool enabled);

    std::unique_ptr<Ui::TfrmPopTemplateEd> ui;
};

bool EditTemplate(TMapLists& lists, int32_t index);
// True only after Apply then OK; index is the appended template's, or 0.
bool AddTemplate(TMapLists& lists, int32_t& index);
