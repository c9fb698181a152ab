/*
 * Carries one airfield record between the document's lists and a modal form. The placement helpers
 * lease a dialog, set Lists and AddMode, and for an edit call LoadRecord; OK then parses the
 * fields and writes the record, while Cancel writes nothing. A leased dialog may have been used
 * before, so StartAnew has to clear what the last use left.
 */
#include "ui/dialogs/airbasePlacementEd.h"
#include "platform/qt/Accessibility.h"
#include "ui/dialogs/placementDialogCommon.h"
#include "ui_airbasePlacementEd.h"

TfrmAirbasePlacementEd::TfrmAirbasePlacementEd(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmAirbasePlacementEd>())
{
    ui->setupUi(this);
    StartAnew();
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmAirbasePlacementEd::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    platform::NameControlsByLabels(this, {{"edObjectName", "Label1"}, {"edX", "Label2"}, {"edZ", "Label3"}});
}

TfrmAirbasePlacementEd::~TfrmAirbasePlacementEd() = default;

void TfrmAirbasePlacementEd::StartAnew()
{
    placement::StartAnew(*this, {ui->edObjectName, ui->edX, ui->edZ});
    placement::PlaceWindow(*this, 192, 107, 194, 155);
    // The name edit sits on top but comes last in the tab order, so the
    // dialog opens in X.
    ui->edX->setFocus();
}

void TfrmAirbasePlacementEd::LoadRecord(int32_t index)
{
    Index = index;
    // The index must name an existing airfield; at() throws otherwise.
    const TAirbasePlacement& record = Lists->listAirbases.at(static_cast<size_t>(index));
    ui->edObjectName->setText(platform::ToText(record.ObjectName));
    placement::ShowCoordinates(*ui->edX, *ui->edZ, record.X, record.Z);
}

void TfrmAirbasePlacementEd::btnOKClick()
{
    float x = 0, z = 0;
    if (!placement::ReadCoordinates(*this, *ui->edX, *ui->edZ, x, z))
        return;
    // Comes after the coordinates are read, because in add mode it appends a record and moves
    // Index to it; a bad number must not leave an empty airfield behind.
    TAirbasePlacement& record = placement::TargetRecord(Lists->listAirbases, AddMode, Index);
    record.X = x;
    record.Z = z;
    record.ObjectName = platform::FromText(ui->edObjectName->text());
    accept();
}

bool EditAirbase(TMapLists& lists, int32_t index)
{
    return placement::RunEdit<TfrmAirbasePlacementEd>(lists, index, QStringLiteral("Edit airfield"));
}

bool AddAirbase(TMapLists& lists, int32_t& newIndex)
{
    // After a cancel newIndex is the 0 set by StartAnew, so it names the new airfield only when
    // the result is true.
    return placement::RunAdd<TfrmAirbasePlacementEd>(lists, newIndex, QStringLiteral("Add airfield"));
}
