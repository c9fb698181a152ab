#pragma once
// The small dialog that edits one 3D object of a template in place.

#include "document/MapDocument.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrm3DObjectEd;
}

class Tfrm3DObjectEd : public QDialog {
    Q_OBJECT

public:
    explicit Tfrm3DObjectEd(QWidget* parent = nullptr);
    ~Tfrm3DObjectEd() override;

    T3DObject* Object3D = nullptr; // not owned

    void LoadObject();

public slots:
    void btnOKClick();

private:
    std::unique_ptr<Ui::Tfrm3DObjectEd> ui;
};

// Shows the dialog on `object`; true when confirmed (the object then holds the
// dialog's values), false with the object untouched.
bool Edit3DObject(T3DObject& object, const QString& caption);
