/*
 * Runs the dialog that edits or adds one SAM position, leaving field setup, number reading and the
 * choice of record to the placement helpers. LoadRecord and btnOKClick both reach the document
 * through Lists, so that pointer has to be set before either is called.
 */
#include "ui/dialogs/samPlacementEd.h"
#include "platform/qt/Accessibility.h"
#include "ui/dialogs/placementDialogCommon.h"
#include "ui_samPlacementEd.h"

TfrmSamPlacementEd::TfrmSamPlacementEd(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmSamPlacementEd>())
{
    ui->setupUi(this);
    StartAnew();
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmSamPlacementEd::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    platform::NameControlsByLabels(this, {{"edX", "Label2"}, {"edZ", "Label3"}});
}

TfrmSamPlacementEd::~TfrmSamPlacementEd() = default;

void TfrmSamPlacementEd::StartAnew()
{
    placement::StartAnew(*this, {ui->edX, ui->edZ});
    placement::PlaceWindow(*this, 276, 213, 192, 125);
    ui->edX->setFocus();
}

void TfrmSamPlacementEd::LoadRecord(int32_t index)
{
    // Index is kept because btnOKClick uses it to find the record again.
    Index = index;
    const TSamPlacement& record = Lists->listSAMs.at(static_cast<size_t>(index));
    placement::ShowCoordinates(*ui->edX, *ui->edZ, record.X, record.Z);
}

void TfrmSamPlacementEd::btnOKClick()
{
    float x = 0, z = 0;
    // Both numbers go into locals and a record is asked for only afterwards, so a refused field
    // changes nothing in the list and leaves the dialog open.
    if (!placement::ReadCoordinates(*this, *ui->edX, *ui->edZ, x, z))
        return;
    TSamPlacement& record = placement::TargetRecord(Lists->listSAMs, AddMode, Index);
    record.X = x;
    record.Z = z;
    accept();
}

bool EditSAM(TMapLists& lists, int32_t index)
{
    return placement::RunEdit<TfrmSamPlacementEd>(lists, index, QStringLiteral("Edit SAM"));
}

bool AddSAM(TMapLists& lists, int32_t& newIndex)
{
    return placement::RunAdd<TfrmSamPlacementEd>(lists, newIndex, QStringLiteral("Add SAM"));
}
