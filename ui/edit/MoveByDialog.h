#pragma once
// Edit > Move by...: asks for the offsets ΔX and ΔZ, read as the placement
// dialogs read their numbers ("Bad parameter" keeps it open).

#include <QDialog>

class QLineEdit;

class TfrmMoveBy : public QDialog {
    Q_OBJECT

public:
    explicit TfrmMoveBy(QWidget* parent = nullptr);

    float DX = 0;
    float DZ = 0;

public slots:
    void btnOKClick();

private:
    QLineEdit* edDX_;
    QLineEdit* edDZ_;
};

// True, with the offsets, when the user confirmed.
bool AskMoveBy(QWidget* parent, const QString& what, float& dx, float& dz);
