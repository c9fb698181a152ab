#include "ui/main/TfrmMain.h"

#include "document/GroupSteps.h"
#include "document/MapFile.h"
#include "platform/qt/Accessibility.h"
#include "platform/qt/CSpinEdit.h"
#include "platform/qt/GroupBoxPaints.h"
#include "platform/qt/ListBox.h"
#include "platform/qt/Prompts.h"
#include "platform/qt/Text.h"
#include "ui/common/Lines.h"
#include "ui/dialogs/airbasePlacementEd.h"
#include "ui/dialogs/keysitePlacementEd.h"
#include "ui/dialogs/popTemplateEd.h"
#include "ui/dialogs/samPlacementEd.h"
#include "ui/edit/EditCommands.h"
#include "ui/main/FindBridge.h"
#include "ui/main/FormGrowth.h"
#include "ui/map/MapHost.h"
#include "ui/map/frmMap.h"
#include "ui_TfrmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QSessionManager>
#include <QSettings>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// Turns what the map reader and writer report into message boxes and view
// refreshes of the main window.
class WindowEvents : public TMapFileEvents {
public:
    explicit WindowEvents(TfrmMain& window, std::function<void(TMapLists&)> replacing = {})
        : window_(window)
        , replacing_(std::move(replacing))
    {
    }
    void ShowMessage(const std::string& text) override { platform::ShowMessage(platform::ToText(text), &window_); }
    void ShowFailure(const std::string& text, const std::string& detail) override
    {
        platform::ShowMessage(platform::ToText(text), &window_, QString::fromLocal8Bit(detail.c_str()));
    }
    void DocumentReplacing(TMapLists& lists) override
    {
        if (replacing_)
            replacing_(lists);
    }
    void DocumentCleared() override { window_.ResetViews(); }
    void FormatChanged() override { window_.ShowFormat(); }

private:
    TfrmMain& window_;
    std::function<void(TMapLists&)> replacing_;
};

QString Line(const std::string& text) { return platform::ToText(text); }

// Rebuilds a list box from its list, one line per record, nothing selected.
// Lines are made when shown, so a list of 100,000 records refills at once,
// and a line after a removed one shows its new position when drawn.
// A box is always bound to its list (with no lines after New), so that any
// later command can add, change or remove one line in place.
template <class List, class LineFn>
void FillBox(TListBox* box, const List& list, LineFn line, bool empty = false)
{
    box->SetLineSource(empty ? 0 : Count(list), [&list, line](int i) {
        return size_t(i) < list.size() ? Line(line(i, list[size_t(i)])) : QString();
    });
}

// The commands below give back the undo step of what they changed, or null.

template <class List, class LineFn, class AddFn>
std::unique_ptr<TEditStep> AddPlacement(TMapLists& lists, TListBox* box, const List& list, LineFn line,
                                        AddFn add, TPlacementKind kind)
{
    int32_t index = 0;
    if (!add(lists, index))
        return nullptr;
    box->Add(Line(line(index, list[size_t(index)])));
    box->SetItemIndex(index);
    return PlacementAdded(kind, index);
}

template <class List, class LineFn, class EditFn>
std::unique_ptr<TEditStep> EditPlacement(TMapLists& lists, TListBox* box, const List& list,
                                         LineFn line, EditFn edit)
{
    using Record = typename List::value_type;
    const int index = box->ItemIndex();
    if (index < 0 || index >= Count(list))
        return nullptr;
    const Record before = list[size_t(index)];
    if (!edit(lists, index))
        return nullptr;
    box->SetLine(index, Line(line(index, list[size_t(index)])));
    if (SameRecord(before, list[size_t(index)]))
        return nullptr;
    return PlacementEdited(index, before);
}

template <class List>
std::unique_ptr<TEditStep> DeletePlacementLine(TMapLists& lists, TListBox* box, List& list,
                                               TPlacementKind kind)
{
    const int index = box->ItemIndex();
    if (index < 0 || index >= Count(list))
        return nullptr;
    box->SetItemIndex(-1);
    auto step = DeletePlacement(lists, kind, index);
    box->Delete(index); // the later lines show their new positions as drawn
    return step;
}

template <class List, class LineFn>
std::unique_ptr<TEditStep> MoveRecord(TListBox* box, List& list, LineFn line, int index, float x,
                                      float z, bool& done)
{
    using Record = typename List::value_type;
    done = index >= 0 && index < Count(list);
    if (!done)
        return nullptr;
    Record& record = list[size_t(index)];
    const Record before = record;
    record.X = x;
    record.Z = z;
    box->SetLine(index, Line(line(index, record)));
    box->SetItemIndex(index);
    if (SameRecord(before, record))
        return nullptr;
    return PlacementEdited(index, before, true);
}

// After Undo or Redo: the box shows the list, with the concerned line
// selected and in view (or, when that line is gone, nothing selected and
// the place where it was in view).
template <class List, class LineFn>
void ShowPlacementStep(TListBox* box, const List& list, LineFn line, const TStepFocus& focus)
{
    const int count = Count(list);
    const int index = focus.index;
    if (box->Count() == count && !focus.removed)
        box->SetLine(index, Line(line(index, list[size_t(index)])));
    else if (box->Count() + 1 == count && !focus.removed)
        box->Insert(index, Line(line(index, list[size_t(index)])));
    else if (box->Count() == count + 1 && focus.removed)
        box->Delete(index);
    else
        FillBox(box, list, line);
    if (!focus.removed) {
        box->SetItemIndex(index);
    } else {
        box->SetItemIndex(-1);
        if (count > 0)
            box->scrollTo(box->model()->index(std::min(index, count - 1), 0));
    }
}

// Names in the actions' texts: a file name may hold an ampersand.
QString ActionText(const char* verb, const std::string& step)
{
    if (step.empty())
        return QString::fromLatin1(verb);
    return QString::fromLatin1(verb) + ' ' + QString::fromStdString(step).replace('&', QStringLiteral("&&"));
}

bool Empty(const TMapLists& l)
{
    return l.listTemplates.empty() && l.list3DObjects.empty() && l.listKeysites.empty() && l.listAirbases.empty()
        && l.listSAMs.empty();
}

const char* const kMapOpen = "map/open";

} // namespace

QString MapName(const std::string& path)
{
    return path.empty() ? QStringLiteral("A map never saved") : QFileInfo(QFile::decodeName(path.c_str())).fileName();
}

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
    bool MapMovePlacements(const TPlacementSet& set, float dx, float dz) override
    {
        auto step = MovePlacements(window_.Lists, set, dx, dz);
        if (!step)
            return false;
        TStepFocus focus {TStepFocus::TArea::Group};
        for (TPlacementKind kind : {TPlacementKind::Keysite, TPlacementKind::Airbase, TPlacementKind::Sam})
            focus.lists |= set.Of(kind).empty() ? 0 : ListBit(kind);
        window_.CommitEdit(std::move(step), focus);
        return true;
    }

private:
    TfrmMain& window_;
};

TfrmMain::TfrmMain(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TfrmMain>())
{
    ui->setupUi(this);
    growth_ = new TFormGrowth(this); // takes the designed places first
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

    CreateActions();
    platform::NameControlsByLabels(this, {{"sedTemplateNumber", "Label2"}, {"lb3DObjects", "Label6"},
                                          {"lbKeysite", "GroupBox2"}, {"lbAirbase", "GroupBox3"}, {"lbSAM", "GroupBox4"}});
    platform::SkipBlankGroupBoxPaints(this);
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
    findBridge_ = std::make_unique<TFindBridge>(*this);
    findBar_ = new TFindBar(*findBridge_, this);
    growth_->SetBottomBar(findBar_);
    connect(findBar_, &TFindBar::Opened, growth_, [this](bool open) { growth_->BarShown(open); });
    connect(this, &TfrmMain::DocumentChanged, findBar_, &TFindBar::DocumentChanged);
    commands_ = new TEditCommands(*this, this);
    connect(this, &TfrmMain::DocumentReplaced, this, [this] { mapReplacePending_ = true; });
    connect(this, &TfrmMain::DocumentChanged, this,
            [this] { MapDocumentChanged(std::exchange(mapReplacePending_, false)); });

    FormCreate();

    // Log-out with unsaved changes asks as closing does.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!CommitData(manager.allowsInteraction()))
            manager.cancel();
    });
}

TfrmMain::~TfrmMain()
{
    // The map goes first, while the document it draws is still here; its
    // closing now is no user's choice to remember.
    if (map_)
        map_->disconnect(this);
    map_.reset();
}

void TfrmMain::CreateActions()
{
    // Each key belongs to one action: two bindings of a key make it ambiguous
    // and Qt would fire neither. The shell's menus show these same actions.
    const auto make = [this](const char* name, const QString& text, const QList<QKeySequence>& keys, auto slot) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    actNew_ = make("actNew", QStringLiteral("&New"), {QKeySequence(Qt::CTRL | Qt::Key_N)}, &TfrmMain::btnNewClick);
    actLoad_ = make("actLoad", QStringLiteral("&Load\u2026"), {QKeySequence(Qt::CTRL | Qt::Key_O)},
                    &TfrmMain::btnLoadClick);
    actSave_ = make("actSave", QStringLiteral("&Save"), {QKeySequence(Qt::CTRL | Qt::Key_S)}, &TfrmMain::btnSaveClick);
    actQuit_ = make("actQuit", QStringLiteral("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] {
        window()->close();
    });
    actUndo_ = make("actUndo", QStringLiteral("&Undo"), {QKeySequence(Qt::CTRL | Qt::Key_Z)}, &TfrmMain::Undo);
    actRedo_ = make("actRedo", QStringLiteral("&Redo"),
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
                    &TfrmMain::Redo);
    actFind_ = make("actFind", QStringLiteral("&Find\u2026"), {QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] {
        findBar_->Open();
    });
    actQuit_->setMenuRole(QAction::QuitRole);
    UpdateHistoryState();
}

void TfrmMain::RestoreWindowSize() { growth_->RestoreSize(); }

void TfrmMain::FormCreate()
{
    ui->lblAppObj->clear();
    ui->lblBaseObj->clear();
    ui->lblRouteObj->clear();
    ui->lblType->clear();
    ui->lblZoom->clear();
    FillPlacementLists();
}

// ---------------------------------------------------------------- file commands

void TfrmMain::ResetViews()
{
    ui->lb3DObjects->Clear();
    FillBox(ui->lbKeysite, Lists.listKeysites, KeysiteLine, true);
    FillBox(ui->lbAirbase, Lists.listAirbases, AirbaseLine, true);
    FillBox(ui->lbSAM, Lists.listSAMs, SamLine, true);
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
    const int32_t previousFormat = RouteFormat;
    const std::string path = QFile::encodeName(FileName).toStdString();
    TFileStamp stamp = StampFile(path);
    std::unique_ptr<TEditStep> step;
    bool lent = false;
    WindowEvents events(*this, [&](TMapLists& lists) {
        // The old document goes to the undo step whole instead of being
        // freed. The steps the history drops for it go now, before the new
        // map is read, and a map among them lends it its memory: a reload
        // then reads into memory in use, as a first load cannot.
        const size_t bytes = DocumentBytes(lists);
        step = ReplacedDocument("Load " + QFileInfo(FileName).fileName().toStdString(), std::move(lists),
                                previousFormat, previousFileName_.toStdString(), false, std::exchange(origin_, {}));
        lists = history_.MakeRoom(step->Bytes(), bytes);
        lent = DocumentBytes(lists) > 0;
    });
    const TLoadResult result = ::LoadMap(path, Lists, RouteFormat, events);
    loadReplaced_ = step != nullptr;
    if (step) {
        if (lent)
            ReleaseSpareCapacity(Lists);
        AddStep(std::move(step));
        // A file that changed while it was read shows as changed on disk.
        if (StampFile(path) != stamp)
            stamp.mtimeNs = -1;
        origin_.stamp = std::move(stamp);
        // A load that stopped short holds less than the file: that differs.
        if (result == TLoadResult::Loaded)
            history_.MarkClean();
        UpdateHistoryState();
    }
    return result == TLoadResult::Loaded;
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
    // The old document goes whole into the undo step; the lists it leaves
    // behind are empty, so ClearMap has nothing left to free.
    const bool unsaved = modified_;
    TMapLists previous = std::move(Lists);
    Lists = TMapLists {};
    ClearMap();
    ui->lblPopCount->setText(QString::number(Count(Lists.listTemplates)));

    const bool stepped = !Empty(previous);
    if (stepped)
        AddStep(ReplacedDocument("New map", std::move(previous), RouteFormat, FileName.toStdString(), true,
                                 std::exchange(origin_, {})));
    origin_ = {}; // the new map comes from no file
    history_.MarkClean();
    UpdateHistoryState();
    emit DocumentReplaced();
    emit DocumentChanged();
    if (stepped && unsaved)
        emit UnsavedMapReplaced();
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
    const bool unsaved = modified_;
    previousFileName_ = FileName;
    FileName = path;
    loadReplaced_ = false;
    LoadMap();
    ShowLoadedDocument();
    if (loadReplaced_) {
        emit DocumentReplaced();
        emit DocumentChanged();
        if (unsaved)
            emit UnsavedMapReplaced();
    }
}

void TfrmMain::RecoverDocument(TMapLists doc, int32_t routeFormat, const QString& fileName, TDocumentOrigin origin,
                               const QString& stepName)
{
    const bool unsaved = modified_;
    TMapLists previous = std::move(Lists);
    Lists = std::move(doc);
    AddStep(ReplacedDocument(stepName.toStdString(), std::move(previous), std::exchange(RouteFormat, routeFormat),
                             std::exchange(FileName, fileName).toStdString(), false,
                             std::exchange(origin_, std::move(origin))));
    ResetViews();
    ShowLoadedDocument();
    ShowFormat();
    UpdateHistoryState();
    emit DocumentReplaced();
    emit DocumentChanged();
    if (unsaved)
        emit UnsavedMapReplaced();
}

void TfrmMain::ShowLoadedDocument()
{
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

void TfrmMain::btnSaveClick() { SaveCommand(); }

bool TfrmMain::SaveCommand()
{
    const std::optional<QString> chosen = platform::PromptSaveFile(this, FileName);
    if (!chosen || !MayReplace(*chosen, FileName))
        return false;
    FileName = *chosen;
    if (!SaveMap())
        return false;
    origin_.stamp = StampFile(QFile::encodeName(FileName).toStdString());
    history_.FileRewritten(origin_.stamp);
    history_.MarkClean();
    UpdateHistoryState();
    emit Saved();
    // TAVA has no place for route objects: say what the file lacks.
    const auto routes = std::count_if(Lists.listTemplates.begin(), Lists.listTemplates.end(),
                                      [](const TPopTemplate& t) { return t.HasRouteObject != 0; });
    QString lost;
    if (RouteFormat == 0 && routes > 0)
        lost = QStringLiteral("TAVA stores no route objects: the route names of %1 %2 were not written. They stay "
                              "in the window; switch to MIRO and save again to keep them.")
                   .arg(routes)
                   .arg(routes == 1 ? "template" : "templates");
    platform::ShowMessage("Done", this, lost);
    return true;
}

bool TfrmMain::MayReplace(const QString& path, const QString& ownFile)
{
    const QFileInfo target(path);
    if (!target.exists() || target.isDir())
        return true; // nothing to lose (a folder fails the save itself)
    const QString canonical = target.canonicalFilePath();
    if (ownFile.isEmpty() || canonical != QFileInfo(ownFile).canonicalFilePath())
        return platform::AskReplaceFile(this, path);
    // The own file: only a change by another program since it was read or
    // written asks.
    const TFileStamp& known = origin_.stamp;
    if (known.path.empty() || QFileInfo(QFile::decodeName(known.path.c_str())).canonicalFilePath() != canonical)
        return true;
    TFileStamp now = StampFile(known.path);
    if (now == known)
        return true;
    return platform::AskOverwriteChanged(this, path, QString::fromStdString(DescribeChange(known, now)));
}

void TfrmMain::btnChangeModeClick()
{
    const int32_t previous = RouteFormat;
    RouteFormat = RouteFormat == 0 ? 1 : 0;
    ShowFormat();
    Record(VariantSwitched(previous, RouteFormat));
}

// ---------------------------------------------------------------- template browser

void TfrmMain::ShowTemplate(int32_t index)
{
    shownTemplate_ = index >= 0 && index < Count(Lists.listTemplates) ? index : -1;
    if (shownTemplate_ < 0) {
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
    TTemplateState before = CopyTemplate(Lists, index);
    const bool confirmed = EditTemplate(Lists, index);
    const bool same = SameTemplate(Lists, index, before);
    // After a Cancel the 3D objects may have changed all the same: the
    // browser shows what the document holds.
    if (confirmed || !same)
        ShowTemplate(index);
    // Everything the dialog changed, also before a Cancel, is one step.
    if (!same)
        Record(TemplateEdited(index, std::move(before)));
}

void TfrmMain::btnAddTemplateClick()
{
    const int32_t before = Count(Lists.listTemplates);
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
    if (n > before)
        Record(TemplateAdded(before));
}

void TfrmMain::btnDeleteTemplateClick()
{
    const int32_t index = ui->sedTemplateNumber->Value();
    if (index < 0 || index >= Count(Lists.listTemplates))
        return;
    QStringList users;
    for (int32_t k = 0; k < Count(Lists.listKeysites); ++k)
        if (Lists.listKeysites[size_t(k)].Template == index)
            users << QString::number(k);
    if (!users.isEmpty()) {
        platform::ShowMessage(QStringLiteral("This template is used by keyplace number ") + users.first(), this,
                              QStringLiteral("Keysites that use template %1: %2.").arg(index).arg(users.join(", ")));
        return;
    }

    // The run leaves list3DObjects as MoveRunToEnd and dropping it from the
    // end would leave it; keysites above the template move down by one.
    std::unique_ptr<TEditStep> step = DeleteTemplate(Lists, index);

    const int32_t n = Count(Lists.listTemplates);
    ui->lblPopCount->setText(QString::number(n));
    ui->sedTemplateNumber->SetMaxValue(n - 1);
    ui->sedTemplateNumber->SetValue(n - 1);
    ShowTemplate(n - 1);
    if (n < 2)
        ui->sedTemplateNumber->setEnabled(false);
    ShowKeysitesRenumbered(index);
    Record(std::move(step));
}

// ---------------------------------------------------------------- placement lists

void TfrmMain::ShowKeysitesRenumbered(int32_t)
{
    // The keysites of the later templates read differently now; the box
    // makes each line anew when it comes into sight, so telling it that any
    // line may have changed costs no more than the lines in sight. As after
    // a rebuild, no line stays selected.
    ui->lbKeysite->SetItemIndex(-1);
    ui->lbKeysite->LinesChanged(0, ui->lbKeysite->Count() - 1);
}

void TfrmMain::RefillKeysiteList() { FillBox(ui->lbKeysite, Lists.listKeysites, KeysiteLine); }

void TfrmMain::RefillPlacementList(TPlacementKind kind)
{
    if (kind == TPlacementKind::Keysite)
        RefillKeysiteList();
    else if (kind == TPlacementKind::Airbase)
        FillBox(ui->lbAirbase, Lists.listAirbases, AirbaseLine);
    else
        FillBox(ui->lbSAM, Lists.listSAMs, SamLine);
}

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

void TfrmMain::btnKeySiteAddClick()
{
    Record(AddPlacement(Lists, ui->lbKeysite, Lists.listKeysites, KeysiteLine, AddKeysite, TPlacementKind::Keysite));
}
void TfrmMain::btnKeysiteEditClick()
{
    Record(EditPlacement(Lists, ui->lbKeysite, Lists.listKeysites, KeysiteLine, EditKeysite));
}
void TfrmMain::btnKeysiteDeleteClick()
{
    Record(DeletePlacementLine(Lists, ui->lbKeysite, Lists.listKeysites, TPlacementKind::Keysite));
}
void TfrmMain::btnAirfieldAddClick()
{
    Record(AddPlacement(Lists, ui->lbAirbase, Lists.listAirbases, AirbaseLine, AddAirbase, TPlacementKind::Airbase));
}
void TfrmMain::btnAirfieldEditClick()
{
    Record(EditPlacement(Lists, ui->lbAirbase, Lists.listAirbases, AirbaseLine, EditAirbase));
}
void TfrmMain::btnAirfieldDeleteClick()
{
    Record(DeletePlacementLine(Lists, ui->lbAirbase, Lists.listAirbases, TPlacementKind::Airbase));
}
void TfrmMain::btnSAMAddClick()
{
    Record(AddPlacement(Lists, ui->lbSAM, Lists.listSAMs, SamLine, AddSAM, TPlacementKind::Sam));
}
void TfrmMain::btnSAMEditClick() { Record(EditPlacement(Lists, ui->lbSAM, Lists.listSAMs, SamLine, EditSAM)); }
void TfrmMain::btnSAMDeleteClick()
{
    Record(DeletePlacementLine(Lists, ui->lbSAM, Lists.listSAMs, TPlacementKind::Sam));
}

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
        // The editor's keys act on the map's selection there.
        auto* line = new QAction(map_.get());
        line->setSeparator(true);
        const TEditCommands& c = *commands_;
        map_->SetEditActions({actUndo_, actRedo_, line, c.CutAction(), c.CopyAction(), c.PasteAction(),
                              c.DuplicateAction(), c.DeleteAction(), c.MoveByAction()});
        connect(this, &TfrmMain::PlacementSelected, map_.get(), &TfrmMap::ShowPlacement);
        connect(map_.get(), &TfrmMap::VisibilityChanged, this, [this](bool visible) {
            if (visible != actMap_->isChecked())
                actMap_->setChecked(visible);
        });
    }
    map_->show();
    map_->raise();
    map_->activateWindow();
    findBar_->HighlightAgain();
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
    // An edit dialog refuses anything but a number.
    if (!std::isfinite(x) || !std::isfinite(z))
        return false;
    bool done = false;
    std::unique_ptr<TEditStep> step;
    switch (kind) {
    case TPlacementKind::Keysite:
        step = MoveRecord(ui->lbKeysite, Lists.listKeysites, KeysiteLine, index, x, z, done);
        break;
    case TPlacementKind::Airbase:
        step = MoveRecord(ui->lbAirbase, Lists.listAirbases, AirbaseLine, index, x, z, done);
        break;
    case TPlacementKind::Sam:
        step = MoveRecord(ui->lbSAM, Lists.listSAMs, SamLine, index, x, z, done);
        break;
    }
    Record(std::move(step));
    return done;
}

// ---------------------------------------------------------------- undo and redo

void TfrmMain::AddStep(std::unique_ptr<TEditStep> step)
{
    history_.Add(std::move(step), DocumentBytes(Lists));
    // A step the history let go may hold a whole map: it is freed once the
    // command's result is on screen, not inside the command.
    std::vector<std::unique_ptr<TEditStep>> dropped = history_.TakeDropped();
    if (!dropped.empty()) {
        for (auto& s : dropped)
            dropped_.push_back(std::move(s));
        QTimer::singleShot(kFreeDroppedAfterMs, this, [this] { dropped_.clear(); });
    }
    UpdateHistoryState();
}

void TfrmMain::Record(std::unique_ptr<TEditStep> step)
{
    if (!step)
        return;
    AddStep(std::move(step));
    emit DocumentChanged();
}

void TfrmMain::Undo()
{
    if (!history_.CanUndo())
        return;
    std::string fileName = FileName.toStdString();
    const TStepFocus focus = history_.Undo({Lists, RouteFormat, fileName, &origin_});
    FileName = QString::fromStdString(fileName);
    ShowStep(focus);
}

void TfrmMain::Redo()
{
    if (!history_.CanRedo())
        return;
    std::string fileName = FileName.toStdString();
    const TStepFocus focus = history_.Redo({Lists, RouteFormat, fileName, &origin_});
    FileName = QString::fromStdString(fileName);
    ShowStep(focus);
}

// The views as the step's own command leaves them, on what the step concerns.
void TfrmMain::ShowStep(const TStepFocus& focus)
{
    switch (focus.area) {
    case TStepFocus::TArea::Template:
        // A template that has just gone leaves the last one on show, as Delete does.
        ShowTemplateCount(focus.removed ? Count(Lists.listTemplates) - 1 : focus.index);
        if (focus.keysitesRenumbered)
            ShowKeysitesRenumbered(focus.index);
        break;
    case TStepFocus::TArea::Group:
        // Many records: their lists show them anew, no line selected; new
        // or gone templates leave the last one on show.
        if (focus.lists & kListTemplates)
            ShowTemplateCount(Count(Lists.listTemplates) - 1);
        for (TPlacementKind kind : {TPlacementKind::Keysite, TPlacementKind::Airbase, TPlacementKind::Sam})
            if (focus.lists & ListBit(kind))
                RefillPlacementList(kind);
        break;
    case TStepFocus::TArea::Keysite:
        ShowPlacementStep(ui->lbKeysite, Lists.listKeysites, KeysiteLine, focus);
        break;
    case TStepFocus::TArea::Airbase:
        ShowPlacementStep(ui->lbAirbase, Lists.listAirbases, AirbaseLine, focus);
        break;
    case TStepFocus::TArea::Sam:
        ShowPlacementStep(ui->lbSAM, Lists.listSAMs, SamLine, focus);
        break;
    case TStepFocus::TArea::Variant:
        ShowFormat();
        break;
    case TStepFocus::TArea::Document:
        ResetViews();
        if (focus.emptiedByNew)
            ui->lblPopCount->setText(QString::number(Count(Lists.listTemplates)));
        else
            ShowLoadedDocument();
        ShowFormat();
        break;
    }
    UpdateHistoryState();
    if (focus.area == TStepFocus::TArea::Document)
        emit DocumentReplaced();
    emit DocumentChanged();
}

void TfrmMain::ShowTemplateCount(int32_t shown)
{
    const int32_t n = Count(Lists.listTemplates);
    ui->lblPopCount->setText(QString::number(n));
    ui->sedTemplateNumber->SetMaxValue(n - 1);
    ui->sedTemplateNumber->SetValue(shown);
    ShowTemplate(shown);
    ui->sedTemplateNumber->setEnabled(n > 1);
}

void TfrmMain::CommitEdit(std::unique_ptr<TEditStep> step, const TStepFocus& focus)
{
    AddStep(std::move(step));
    ShowStep(focus);
}

void TfrmMain::ShowEditStatus(const QString& text)
{
    if (map_ && map_->isVisible())
        map_->ShowStatus(text);
    emit StatusMessage(text);
}

void TfrmMain::UpdateHistoryState()
{
    actUndo_->setEnabled(history_.CanUndo());
    actUndo_->setText(ActionText("&Undo", history_.UndoName()));
    actRedo_->setEnabled(history_.CanRedo());
    actRedo_->setText(ActionText("&Redo", history_.RedoName()));
    closeConfirmed_ = false;
    ShowModified(!history_.IsClean());
}

void TfrmMain::ShowModified(bool modified)
{
    if (modified == modified_)
        return;
    modified_ = modified;
    // The title carries Qt's placeholder only while there is a mark to show.
    setWindowTitle(modified ? QStringLiteral("Tessera Editor[*]") : QStringLiteral("Tessera Editor"));
    setWindowModified(modified);
    emit ModifiedChanged(modified);
}

// ---------------------------------------------------------------- closing

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (ConfirmClose())
        event->accept();
    else
        event->ignore();
}

bool TfrmMain::ConfirmClose()
{
    if (closeConfirmed_)
        return true;
    QStringList replaced;
    for (const std::string& path : history_.UnsavedReplaced())
        replaced << MapName(path);
    emit CloseQuestionComing();
    if (!modified_ && replaced.isEmpty())
        return true;
    switch (platform::AskSaveChanges(this, modified_, replaced)) {
    case platform::TSaveChoice::Save:
        return SaveCommand();
    case platform::TSaveChoice::Discard:
        return true;
    case platform::TSaveChoice::Cancel:
        break;
    }
    return false;
}

bool TfrmMain::CommitData(bool mayAsk)
{
    if (!mayAsk) {
        emit CloseQuestionComing(); // the session may end without a word
        return true;
    }
    if (!ConfirmClose())
        return false;
    closeConfirmed_ = true;
    return true;
}
