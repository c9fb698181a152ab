#include "ui/main/TfrmMain.h"

#include "document/MapFile.h"
#include "platform/qt/Accessibility.h"
#include "platform/qt/CSpinEdit.h"
#include "platform/qt/ListBox.h"
#include "platform/qt/Prompts.h"
#include "platform/qt/Text.h"
#include "ui/common/Lines.h"
#include "ui/dialogs/airbasePlacementEd.h"
#include "ui/dialogs/keysitePlacementEd.h"
#include "ui/dialogs/popTemplateEd.h"
#include "ui/dialogs/samPlacementEd.h"
#include "ui_TfrmMain.h"

#include <QFile>
#include <QKeySequence>
#include <QShortcut>
#include <QStringList>

namespace {

// Turns what the map reader and writer report into message boxes and view
// refreshes of the main window.
class WindowEvents : public TMapFileEvents {
public:
    explicit WindowEvents(TfrmMain& window)
        : window_(window)
    {
    }
    void ShowMessage(const std::string& text) override { platform::ShowMessage(platform::ToText(text), &window_); }
    void DocumentCleared() override { window_.ResetViews(); }
    void FormatChanged() override { window_.ShowFormat(); }

private:
    TfrmMain& window_;
};

QString Line(const std::string& text) { return platform::ToText(text); }

// Rebuilds a list box from its list, one line per record, nothing selected.
// Lines are made when shown, so a list of 100,000 records refills at once.
template <class Record, class LineFn>
void FillBox(TListBox* box, const TRecordList<Record>& list, LineFn line)
{
    box->SetLineSource(Count(list), [&list, line](int i) { return Line(line(i, list[size_t(i)])); });
}

template <class Record, class LineFn, class AddFn>
void AddPlacement(TMapLists& lists, TListBox* box, const TRecordList<Record>& list, LineFn line, AddFn add)
{
    int32_t index = 0;
    if (!add(lists, index))
        return;
    box->Add(Line(line(index, list[size_t(index)])));
    box->SetItemIndex(index);
}

template <class Record, class LineFn, class EditFn>
void EditPlacement(TMapLists& lists, TListBox* box, const TRecordList<Record>& list, LineFn line, EditFn edit)
{
    const int index = box->ItemIndex();
    if (index < 0 || index >= Count(list))
        return;
    if (!edit(lists, index))
        return;
    box->SetLine(index, Line(line(index, list[size_t(index)])));
}

template <class Record, class LineFn>
void DeletePlacement(TListBox* box, TRecordList<Record>& list, LineFn line)
{
    const int index = box->ItemIndex();
    if (index < 0 || index >= Count(list))
        return;
    list.erase(list.begin() + index);
    FillBox(box, list, line); // every later line shows its new position
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TfrmMain>())
{
    ui->setupUi(this);
    setFixedSize(size());
    move(32, -1);
    RouteFormat = 1;
    ui->sedTemplateNumber->setEnabled(false);

    connect(ui->btnNew, &QPushButton::clicked, this, &TfrmMain::btnNewClick);
    connect(ui->btnLoad, &QPushButton::clicked, this, &TfrmMain::btnLoadClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TfrmMain::btnSaveClick);
    connect(ui->btnChangeMode, &QPushButton::clicked, this, &TfrmMain::btnChangeModeClick);
    connect(ui->sedTemplateNumber, &TCSpinEdit::OnChange, this, &TfrmMain::sedTemplateNumberChange);
    connect(ui->lb3DObjects, &TListBox::OnClick, this, &TfrmMain::lb3DObjectsClick);
    connect(ui->lb3DObjects, &TListBox::OnExit, this, &TfrmMain::lb3DObjectsClick);

    connect(ui->btnAddTemplate, &QPushButton::clicked, this, &TfrmMain::btnAddTemplateClick);
    connect(ui->btnEditTemplate, &QPushButton::clicked, this, &TfrmMain::btnEditTemplateClick);
    connect(ui->btnDeleteTemplate, &QPushButton::clicked, this, &TfrmMain::btnDeleteTemplateClick);

    connect(ui->lbKeysite, &TListBox::OnClick, this, &TfrmMain::lbKeysiteClick);
    connect(ui->btnKeySiteAdd, &QPushButton::clicked, this, &TfrmMain::btnKeySiteAddClick);
    connect(ui->btnKeysiteEdit, &QPushButton::clicked, this, &TfrmMain::btnKeysiteEditClick);
    connect(ui->btnKeysiteDelete, &QPushButton::clicked, this, &TfrmMain::btnKeysiteDeleteClick);
    connect(ui->btnAirfieldAdd, &QPushButton::clicked, this, &TfrmMain::btnAirfieldAddClick);
    connect(ui->btnAirfieldEdit, &QPushButton::clicked, this, &TfrmMain::btnAirfieldEditClick);
    connect(ui->btnAirfieldDelete, &QPushButton::clicked, this, &TfrmMain::btnAirfieldDeleteClick);
    connect(ui->btnSAMAdd, &QPushButton::clicked, this, &TfrmMain::btnSAMAddClick);
    connect(ui->btnSAMEdit, &QPushButton::clicked, this, &TfrmMain::btnSAMEditClick);
    connect(ui->btnSAMDelete, &QPushButton::clicked, this, &TfrmMain::btnSAMDeleteClick);

    // Keyboard: the file commands without touching their captions.
    connect(new QShortcut(QKeySequence::New, this), &QShortcut::activated, this, &TfrmMain::btnNewClick);
    connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this, &TfrmMain::btnLoadClick);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &TfrmMain::btnSaveClick);
    platform::NameControlsByLabels(this, {{"sedTemplateNumber", "Label2"}, {"lb3DObjects", "Label6"},
                                          {"lbKeysite", "GroupBox2"}, {"lbAirbase", "GroupBox3"}, {"lbSAM", "GroupBox4"}});
    ui->btnChangeMode->setAccessibleDescription("Switch between the TAVA and MIRO variants");
    ui->btnChangeMode->setToolTip("Switch the file variant between TAVA and MIRO; the next save writes it");
    ui->lblTAVA->setToolTip("TAVA: no route objects; not greyed when the next save writes this variant");
    ui->lblMIRO->setToolTip("MIRO: template count negated, a route object per template; not greyed when the next "
                            "save writes this variant");
    // A double-click opens the line's Edit dialog; its first click has
    // already run the line's click handler.
    connect(ui->lbKeysite, &TListBox::OnDblClick, this, &TfrmMain::btnKeysiteEditClick);
    connect(ui->lbAirbase, &TListBox::OnDblClick, this, &TfrmMain::btnAirfieldEditClick);
    connect(ui->lbSAM, &TListBox::OnDblClick, this, &TfrmMain::btnSAMEditClick);

    FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate()
{
    ui->lblAppObj->clear();
    ui->lblBaseObj->clear();
    ui->lblRouteObj->clear();
    ui->lblType->clear();
    ui->lblZoom->clear();
}

// ---------------------------------------------------------------- file commands

void TfrmMain::ResetViews()
{
    ui->lb3DObjects->Clear();
    ui->lbKeysite->Clear();
    ui->lbAirbase->Clear();
    ui->lbSAM->Clear();
    // The value is written while the old maximum still bounds it.
    ui->sedTemplateNumber->SetValue(0);
    ui->sedTemplateNumber->SetMaxValue(0);
    ui->sedTemplateNumber->setEnabled(false);
    ShowTemplate(Count(Lists.listTemplates) - 1);
}

void TfrmMain::ClearMap()
{
    ClearDocument(Lists);
    ResetViews();
}

bool TfrmMain::LoadMap()
{
    WindowEvents events(*this);
    return ::LoadMap(QFile::encodeName(FileName).toStdString(), Lists, RouteFormat, events) == TLoadResult::Loaded;
}

bool TfrmMain::SaveMap()
{
    WindowEvents events(*this);
    return ::SaveMap(QFile::encodeName(FileName).toStdString(), Lists, RouteFormat, events);
}

void TfrmMain::ShowFormat()
{
    ui->lblTAVA->setEnabled(RouteFormat == 0);
    ui->lblMIRO->setEnabled(RouteFormat != 0);
}

void TfrmMain::btnNewClick()
{
    ClearMap();
    ui->lblPopCount->setText(QString::number(Count(Lists.listTemplates)));
}

void TfrmMain::btnLoadClick()
{
    const std::optional<QString> chosen = platform::PromptOpenFile(this);
    if (!chosen)
        return;
    LoadFile(*chosen);
}

void TfrmMain::LoadFile(const QString& path)
{
    FileName = path;
    LoadMap();

    // Whatever the reader reported, show what the document now holds.
    const int32_t count = Count(Lists.listTemplates);
    ui->lblPopCount->setText(QString::number(count));
    ui->sedTemplateNumber->SetMaxValue(count - 1);
    ui->sedTemplateNumber->SetValue(0);
    if (count > 1)
        ui->sedTemplateNumber->setEnabled(true);
    FillPlacementLists();
    ShowTemplate(0);
}

void TfrmMain::btnSaveClick()
{
    const std::optional<QString> chosen = platform::PromptSaveFile(this, FileName);
    if (!chosen)
        return;
    FileName = *chosen;
    if (SaveMap())
        platform::ShowMessage("Done", this);
}

void TfrmMain::btnChangeModeClick()
{
    RouteFormat = RouteFormat == 0 ? 1 : 0;
    ShowFormat();
}

// ---------------------------------------------------------------- template browser

void TfrmMain::ShowTemplate(int32_t index)
{
    if (index < 0 || index >= Count(Lists.listTemplates)) {
        ui->lblAppObj->clear();
        ui->lblBaseObj->clear();
        ui->lblRouteObj->clear();
        ui->lblType->clear();
        ui->lb3DObjects->Clear();
        return;
    }
    const TPopTemplate& t = Lists.listTemplates[size_t(index)];
    ui->lblAppObj->setText(platform::ToText(t.AppObject));
    ui->lblBaseObj->setText(platform::ToText(t.BaseObject));
    ui->lblRouteObj->setText(platform::ToText(t.RouteObject));
    ui->lblType->setText(QString::number(t.Type));

    ui->lb3DObjects->SetLines(platform::ToLines(RunLines(Lists, t)));
}

void TfrmMain::sedTemplateNumberChange()
{
    // Reading may reset a non-number to 0 and run this handler nested.
    if (ui->sedTemplateNumber->Value() < Count(Lists.listTemplates))
        ShowTemplate(ui->sedTemplateNumber->Value());
}

void TfrmMain::lb3DObjectsClick()
{
    const int index = ui->lb3DObjects->ItemIndex();
    ui->lblZoom->setText(index < 0 ? QString() : ui->lb3DObjects->Line(index));
}

// ---------------------------------------------------------------- template commands

void TfrmMain::btnEditTemplateClick()
{
    const int32_t index = ui->sedTemplateNumber->Value();
    if (index < 0 || index >= Count(Lists.listTemplates))
        return;
    if (EditTemplate(Lists, index))
        ShowTemplate(index);
}

void TfrmMain::btnAddTemplateClick()
{
    int32_t added = 0;
    AddTemplate(Lists, added); // Apply may have appended even when cancelled
    const int32_t n = Count(Lists.listTemplates);
    if (n < 1)
        return;
    ui->lblPopCount->setText(QString::number(n));
    ui->sedTemplateNumber->SetMaxValue(n - 1);
    ui->sedTemplateNumber->SetValue(n - 1);
    ShowTemplate(n - 1);
    if (n > 1)
        ui->sedTemplateNumber->setEnabled(true);
}

void TfrmMain::btnDeleteTemplateClick()
{
    const int32_t index = ui->sedTemplateNumber->Value();
    if (index < 0 || index >= Count(Lists.listTemplates))
        return;
    for (int32_t k = 0; k < Count(Lists.listKeysites); ++k) {
        if (Lists.listKeysites[size_t(k)].Template == index) {
            platform::ShowMessage(QStringLiteral("This template is used by keyplace number ") + QString::number(k), this);
            return;
        }
    }

    EraseRun(Lists, index); // as MoveRunToEnd, then dropping the run from the end
    for (TKeysitePlacement& k : Lists.listKeysites)
        if (k.Template > index)
            --k.Template;
    Lists.listTemplates.erase(Lists.listTemplates.begin() + index);

    const int32_t n = Count(Lists.listTemplates);
    ui->lblPopCount->setText(QString::number(n));
    ui->sedTemplateNumber->SetMaxValue(n - 1);
    ui->sedTemplateNumber->SetValue(n - 1);
    ShowTemplate(n - 1);
    if (n < 2)
        ui->sedTemplateNumber->setEnabled(false);
    RefillKeysiteList();
}

// ---------------------------------------------------------------- placement lists

void TfrmMain::RefillKeysiteList() { FillBox(ui->lbKeysite, Lists.listKeysites, KeysiteLine); }

void TfrmMain::FillPlacementLists()
{
    RefillKeysiteList();
    FillBox(ui->lbAirbase, Lists.listAirbases, AirbaseLine);
    FillBox(ui->lbSAM, Lists.listSAMs, SamLine);
}

void TfrmMain::lbKeysiteClick()
{
    const int index = ui->lbKeysite->ItemIndex();
    if (index < 0 || index >= Count(Lists.listKeysites))
        return;
    ui->sedTemplateNumber->SetValue(Lists.listKeysites[size_t(index)].Template);
}

void TfrmMain::btnKeySiteAddClick() { AddPlacement(Lists, ui->lbKeysite, Lists.listKeysites, KeysiteLine, AddKeysite); }
void TfrmMain::btnKeysiteEditClick() { EditPlacement(Lists, ui->lbKeysite, Lists.listKeysites, KeysiteLine, EditKeysite); }
void TfrmMain::btnKeysiteDeleteClick() { DeletePlacement(ui->lbKeysite, Lists.listKeysites, KeysiteLine); }
void TfrmMain::btnAirfieldAddClick() { AddPlacement(Lists, ui->lbAirbase, Lists.listAirbases, AirbaseLine, AddAirbase); }
void TfrmMain::btnAirfieldEditClick() { EditPlacement(Lists, ui->lbAirbase, Lists.listAirbases, AirbaseLine, EditAirbase); }
void TfrmMain::btnAirfieldDeleteClick() { DeletePlacement(ui->lbAirbase, Lists.listAirbases, AirbaseLine); }
void TfrmMain::btnSAMAddClick() { AddPlacement(Lists, ui->lbSAM, Lists.listSAMs, SamLine, AddSAM); }
void TfrmMain::btnSAMEditClick() { EditPlacement(Lists, ui->lbSAM, Lists.listSAMs, SamLine, EditSAM); }
void TfrmMain::btnSAMDeleteClick() { DeletePlacement(ui->lbSAM, Lists.listSAMs, SamLine); }
