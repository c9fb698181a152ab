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
#include "ui/map/MapHost.h"
#include "ui/map/frmMap.h"
#include "ui_TfrmMain.h"

#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QSettings>
#include <QShortcut>
#include <QStringList>

#include <cmath>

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

const char* const kMapOpen = "map/open";

} // namespace

// What the map window asks of the main window.
class TfrmMain::MapBridge : public TMapHost {
public:
    explicit MapBridge(TfrmMain& window)
        : window_(window)
    {
    }
    const TMapLists& MapDocument() const override { return window_.Lists; }
    void MapPlacementClicked(TPlacementKind kind, int32_t index) override { window_.SelectPlacement(kind, index); }
    bool MapMovePlacement(TPlacementKind kind, int32_t index, float x, float z) override
    {
        return window_.MovePlacement(kind, index, x, z);
    }

private:
    TfrmMain& window_;
};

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

    // The map window follows the selection of the three placement lists.
    for (TPlacementKind kind : {TPlacementKind::Keysite, TPlacementKind::Airbase, TPlacementKind::Sam}) {
        TListBox* box = PlacementBox(kind);
        connect(box->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, kind, box] { emit PlacementSelected(kind, box->ItemIndex()); });
    }
    actMap_ = new QAction("&Map", this);
    actMap_->setObjectName("actMap");
    actMap_->setCheckable(true);
    actMap_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    actMap_->setShortcutContext(Qt::WindowShortcut);
    actMap_->setToolTip("Show or hide the map of every placement (Ctrl+M)");
    addAction(actMap_);
    connect(actMap_, &QAction::toggled, this, [this](bool on) {
        ShowMap(on);
        QSettings().setValue(kMapOpen, on);
    });
    mapBridge_ = std::make_unique<MapBridge>(*this);

    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The map goes first, while the document it draws is still here; its
    // closing now is no user's choice to remember.
    if (map_)
        map_->disconnect(this);
    map_.reset();
}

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
    FileName = *chosen;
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

// ---------------------------------------------------------------- map window

TListBox* TfrmMain::PlacementBox(TPlacementKind kind) const
{
    switch (kind) {
    case TPlacementKind::Keysite:
        return ui->lbKeysite;
    case TPlacementKind::Airbase:
        return ui->lbAirbase;
    case TPlacementKind::Sam:
        break;
    }
    return ui->lbSAM;
}

void TfrmMain::RestoreMapWindow()
{
    if (QSettings().value(kMapOpen, false).toBool())
        actMap_->setChecked(true);
}

void TfrmMain::ShowMap(bool show)
{
    if (!show) {
        if (map_)
            map_->hide();
        return;
    }
    if (!map_) {
        map_ = std::make_unique<TfrmMap>(*mapBridge_, this);
        map_->addAction(actMap_); // Ctrl+M closes it from inside as well
        connect(this, &TfrmMain::PlacementSelected, map_.get(), &TfrmMap::ShowPlacement);
        connect(map_.get(), &TfrmMap::VisibilityChanged, this, [this](bool visible) {
            if (visible != actMap_->isChecked())
                actMap_->setChecked(visible);
        });
    }
    map_->show();
    map_->raise();
    map_->activateWindow();
}

void TfrmMain::MapDocumentChanged(bool replaced)
{
    if (!map_)
        return;
    if (replaced) {
        map_->DocumentReplaced();
        return;
    }
    map_->DocumentChanged();
    // Lines may have been renumbered: follow what the list now selects.
    const mapview::TPlacementRef shown = map_->Selection();
    if (shown.Valid())
        map_->ShowPlacement(shown.kind, PlacementBox(shown.kind)->ItemIndex());
}

void TfrmMain::SelectPlacement(TPlacementKind kind, int index)
{
    TListBox* box = PlacementBox(kind);
    if (index < 0 || index >= box->Count())
        return;
    box->SetItemIndex(index);
    if (kind == TPlacementKind::Keysite)
        lbKeysiteClick();
}

bool TfrmMain::MovePlacement(TPlacementKind kind, int index, float x, float z)
{
    auto move = [&](auto& list, auto line) {
        if (index < 0 || index >= Count(list) || !std::isfinite(x) || !std::isfinite(z))
            return false;
        list[size_t(index)].X = x;
        list[size_t(index)].Z = z;
        TListBox* box = PlacementBox(kind);
        box->SetLine(index, Line(line(index, list[size_t(index)])));
        box->SetItemIndex(index);
        return true;
    };
    bool moved = false;
    switch (kind) {
    case TPlacementKind::Keysite:
        moved = move(Lists.listKeysites, KeysiteLine);
        break;
    case TPlacementKind::Airbase:
        moved = move(Lists.listAirbases, AirbaseLine);
        break;
    case TPlacementKind::Sam:
        moved = move(Lists.listSAMs, SamLine);
        break;
    }
    if (moved)
        MapDocumentChanged(false);
    return moved;
}
