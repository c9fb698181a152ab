/*
 * Edits one keysite record through a modal form that pairs a template number with a position. The
 * flow is that of the shared placement helpers: lease a dialog, point it at the lists, load a
 * record when editing, and write back on OK. The template field's range depends on the document,
 * so it is set on each load and reset on each fresh start.
 */
#include "ui/dialogs/keysitePlacementEd.h"
#include "platform/qt/Accessibility.h"
#include "ui/dialogs/placementDialogCommon.h"
#include "ui_keysitePlacementEd.h"

TfrmKeysitePlacementEd::TfrmKeysitePlacementEd(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmKeysitePlacementEd>())
{
    ui->setupUi(this);
    StartAnew();
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmKeysitePlacementEd::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    platform::NameControlsByLabels(this, {{"sedTemplate", "Label1"}, {"edX", "Label2"}, {"edZ", "Label3"}});
}

TfrmKeysitePlacementEd::~TfrmKeysitePlacementEd() = default;

void TfrmKeysitePlacementEd::StartAnew()
{
    placement::StartAnew(*this, {ui->edX, ui->edZ});
    placement::PlaceWindow(*this, 241, 190, 191, 154);
    // The spin edit starts without a range; LoadRecord gives it one.
    ui->sedTemplate->SetMinValue(0);
    // The dialog is reused, so the range from the last edited record must go. RunAdd does not call
    // LoadRecord, so these values also stand while adding.
    ui->sedTemplate->SetMaxValue(0);
    ui->sedTemplate->SetValue(0);
    ui->sedTemplate->setFocus();
}

void TfrmKeysitePlacementEd::LoadRecord(int32_t index)
{
    Index = index;
    const TKeysitePlacement& record = Lists->listKeysites.at(static_cast<size_t>(index));
    // A stored template beyond the list is shown clamped into it.
    ui->sedTemplate->SetMinValue(0);
    // The range goes in before the value, which is fitted to it. With 5 templates the range is 0
    // to 4, so a stored 7 shows as 4, and OK then writes 4 to the record.
    ui->sedTemplate->SetMaxValue(Count(Lists->listTemplates) - 1);
    ui->sedTemplate->SetValue(record.Template);
    placement::ShowCoordinates(*ui->edX, *ui->edZ, record.X, record.Z);
}

void TfrmKeysitePlacementEd::btnOKClick()
{
    float x = 0, z = 0;
    if (!placement::ReadCoordinates(*this, *ui->edX, *ui->edZ, x, z))
        return;
    // Nothing is appended until both coordinates have parsed, so a failed OK leaves the list as it
    // was and the dialog open.
    TKeysitePlacement& record = placement::TargetRecord(Lists->listKeysites, AddMode, Index);
    record.Template = ui->sedTemplate->Value();
    record.X = x;
    record.Z = z;
    accept();
}

bool EditKeysite(TMapLists& lists, int32_t index)
{
    return placement::RunEdit<TfrmKeysitePlacementEd>(lists, index, QStringLiteral("Edit keysite"));
}

bool AddKeysite(TMapLists& lists, int32_t& newIndex)
{
    return placement::RunAdd<TfrmKeysitePlacementEd>(lists, newIndex, QStringLiteral("Add keysite"));
}
