/*
 * Shows one 3D object's name, position and heading as text and writes them back when OK is
 * accepted. Edit3DObject points the dialog at the object, loads the fields and then runs it.
 * LoadObject and btnOKClick dereference Object3D unchecked, so it must be set first.
 */
#include "ui/dialogs/threeDObjectEd.h"

#include "platform/qt/Accessibility.h"
#include "platform/qt/Prompts.h"
#include "platform/qt/Text.h"
#include "ui_threeDObjectEd.h"

Tfrm3DObjectEd::Tfrm3DObjectEd(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::Tfrm3DObjectEd>())
{
    ui->setupUi(this);
    setFixedSize(size());
    move(194, 194);
    connect(ui->btnOK, &QPushButton::clicked, this, &Tfrm3DObjectEd::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    platform::NameControlsByLabels(this, {{"edName", "Label3"}, {"edX", "Label4"}, {"edZ", "Label1"}, {"edHeading", "Label2"}});
}

Tfrm3DObjectEd::~Tfrm3DObjectEd() = default;

void Tfrm3DObjectEd::LoadObject()
{
    ui->edName->setText(platform::ToText(Object3D->Name.str()));
    ui->edX->setText(platform::ToText(platform::FloatToStr(Object3D->X)));
    ui->edZ->setText(platform::ToText(platform::FloatToStr(Object3D->Z)));
    ui->edHeading->setText(platform::ToText(platform::FloatToStr(Object3D->Heading)));
}

void Tfrm3DObjectEd::btnOKClick()
{
    float x = 0, z = 0, heading = 0;
    // Pairs each number field with a local, so the loop stops at the first bad one before the
    // object is touched: a good X followed by a bad Z names Z in the message and leaves the old X
    // in the object.
    const std::pair<QLineEdit*, float*> fields[] = {{ui->edX, &x}, {ui->edZ, &z}, {ui->edHeading, &heading}};
    for (const auto& [edit, value] : fields) {
        if (!platform::TryStrToFloat32(platform::NumberText(edit->text()), *value)) {
            const QString field = edit == ui->edX ? "X" : edit == ui->edZ ? "Z" : "Heading";
            platform::ShowMessage("Bad parameter", this, platform::NumberProblem(field, edit->text()));
            return;
        }
    }
    Object3D->X = x;
    Object3D->Z = z;
    Object3D->Heading = heading;
    // The name has no check of its own, so an empty one is taken too.
    Object3D->Name = platform::FromText(ui->edName->text());
    accept();
}

bool Edit3DObject(T3DObject& object, const QString& caption)
{
    Tfrm3DObjectEd dialog;
    dialog.Object3D = &object;
    dialog.setWindowTitle(caption);
    dialog.LoadObject();
    return dialog.exec() == QDialog::Accepted;
}
