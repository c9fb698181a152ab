/*
 * Asks for an offset in X and Z and hands it back only when both numbers are good. AskMoveBy
 * builds the dialog, sets its heading and runs it; btnOKClick stores the numbers in DX and DZ,
 * which are read after the dialog was accepted.
 */
#include "ui/edit/MoveByDialog.h"

#include "platform/TextFormat.h"
#include "platform/qt/Prompts.h"
#include "platform/qt/Text.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmMoveBy::TfrmMoveBy(QWidget* parent)
    : QDialog(parent)
    , edDX_(new QLineEdit("0", this))
    , edDZ_(new QLineEdit("0", this))
{
    setObjectName("frmMoveBy");
    setWindowTitle("Move by");
    edDX_->setObjectName("edDX");
    edDZ_->setObjectName("edDZ");
    edDX_->setAccessibleName("Delta X");
    edDZ_->setAccessibleName("Delta Z");
    auto* form = new QFormLayout(this);
    auto* what = new QLabel(this);
    what->setObjectName("lblMoveWhat");
    // Keeps the text literal: QLabel would otherwise guess, and could treat markup in it as
    // formatting.
    what->setTextFormat(Qt::PlainText);
    form->addRow(what);
    form->addRow(QString::fromUtf8("\u0394X :"), edDX_);
    form->addRow(QString::fromUtf8("\u0394Z :"), edDZ_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    ok->setObjectName("btnOK");
    cancel->setObjectName("btnCancel");
    ok->setDefault(true);
    form->addRow(buttons);
    // The click is connected directly and the box's accepted signal is not, so only btnOKClick can
    // accept the dialog and a bad number keeps it open.
    connect(ok, &QPushButton::clicked, this, &TfrmMoveBy::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMoveBy::btnOKClick()
{
    // Both are read before anything is taken, as in the placement dialogs.
    float dx = 0, dz = 0;
    if (!platform::TryStrToFloat32(platform::NumberText(edDX_->text()), dx)
        || !platform::TryStrToFloat32(platform::NumberText(edDZ_->text()), dz)) {
        platform::ShowMessage(QStringLiteral("Bad parameter"), this);
        return;
    }
    DX = dx;
    DZ = dz;
    accept();
}

bool AskMoveBy(QWidget* parent, const QString& what, float& dx, float& dz)
{
    TfrmMoveBy dialog(parent);
    dialog.findChild<QLabel*>("lblMoveWhat")->setText(what);
    // On Cancel the caller's dx and dz stay as they were.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dx = dialog.DX;
    dz = dialog.DZ;
    return true;
}
