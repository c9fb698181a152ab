/*
 * Edits a template's type, its three optional object names and its run of 3D objects in the shared
 * object list. The two groups are saved differently: the type and names reach the record only on
 * OK, while the object buttons change the document at once, so Cancel does not undo them. When
 * adding, the first OK press appends the template and turns the dialog into an editor for it,
 * since a run needs a template to belong to. Index is the link between all the steps, and the
 * template is looked up through it each time.
 */
#include "ui/dialogs/popTemplateEd.h"

#include "platform/qt/Accessibility.h"
#include "platform/qt/Prompts.h"
#include "platform/qt/Text.h"
#include "ui/common/Lines.h"
#include "ui/dialogs/threeDObjectEd.h"
#include "ui_popTemplateEd.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// An edit is usable and white exactly while its box is checked.
void FollowCheckBox(const QCheckBox* box, QLineEdit* edit)
{
    const bool on = box->isChecked();
    edit->setEnabled(on);
    QPalette p = edit->palette();
    // The colours come from the application's palette, not the edit's own, whose Base was
    // overwritten by the previous call.
    const QColor colour = on ? QApplication::palette().color(QPalette::Base) : QApplication::palette().color(QPalette::Button);
    // All three groups are set so that the colour stays the same when the window loses focus or
    // the edit is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, colour);
    edit->setPalette(p);
}

// Stores exactly 0 or 1. LoadTemplate takes any nonzero flag as checked, so a stored 2 becomes 1
// after OK.
int32_t Flag(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

} // namespace

TfrmPopTemplateEd::TfrmPopTemplateEd(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TfrmPopTemplateEd>())
{
    ui->setupUi(this);
    setFixedSize(size());
    move(223, 178);
    connect(ui->chbAppObject, &QCheckBox::clicked, this, &TfrmPopTemplateEd::chbAppObjectClick);
    connect(ui->chbBaseObject, &QCheckBox::clicked, this, &TfrmPopTemplateEd::chbBaseObjectClick);
    connect(ui->chbRouteObject, &QCheckBox::clicked, this, &TfrmPopTemplateEd::chbRouteObjectClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmPopTemplateEd::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnAddObject, &QPushButton::clicked, this, &TfrmPopTemplateEd::btnAddObjectClick);
    connect(ui->btnEditObject, &QPushButton::clicked, this, &TfrmPopTemplateEd::btnEditObjectClick);
    connect(ui->btnDeleteObject, &QPushButton::clicked, this, &TfrmPopTemplateEd::btnDeleteObjectClick);
    platform::NameControlsByLabels(this, {{"sedType", "Label7"}, {"chbAppObject", "Label3"}, {"edAppObject", "Label3"},
                                          {"chbBaseObject", "Label4"}, {"edBaseObject", "Label4"},
                                          {"chbRouteObject", "Label5"}, {"edRouteObject", "Label5"},
                                          {"lb3DObjects", "Label1"}});
    ui->btnAddObject->setAccessibleDescription("Add a 3D object");
    ui->btnEditObject->setAccessibleDescription("Edit the selected 3D object");
    ui->btnDeleteObject->setAccessibleDescription("Delete the selected 3D object");
    // Brings the edits in line with the boxes' initial state, since no click has happened yet.
    chbAppObjectClick();
    chbBaseObjectClick();
    chbRouteObjectClick();
    // A double-click (or Enter) on an object line edits it, as its button does.
    connect(ui->lb3DObjects, &TListBox::OnDblClick, this, [this] {
        // The list can be double-clicked whatever state the button is in, so the button's state is
        // checked here.
        if (ui->btnEditObject->isEnabled())
            btnEditObjectClick();
    });
    ui->lb3DObjects->installEventFilter(this);
}

TfrmPopTemplateEd::~TfrmPopTemplateEd() = default;

bool TfrmPopTemplateEd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->lb3DObjects && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries the keypad modifier, which is masked off; with Ctrl,
        // Shift or Alt held the key is left to the dialog.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && ui->lb3DObjects->ItemIndex() >= 0
            && ui->btnEditObject->isEnabled()) {
            btnEditObjectClick();
            // Consuming the key keeps QDialog from also pressing its default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPopTemplateEd::chbAppObjectClick() { FollowCheckBox(ui->chbAppObject, ui->edAppObject); }
void TfrmPopTemplateEd::chbBaseObjectClick() { FollowCheckBox(ui->chbBaseObject, ui->edBaseObject); }
void TfrmPopTemplateEd::chbRouteObjectClick() { FollowCheckBox(ui->chbRouteObject, ui->edRouteObject); }

void TfrmPopTemplateEd::SetObjectButtonsEnabled(bool enabled)
{
    ui->btnAddObject->setEnabled(enabled);
    ui->btnEditObject->setEnabled(enabled);
    ui->btnDeleteObject->setEnabled(enabled);
}

void TfrmPopTemplateEd::EnterAddMode()
{
    // Until Apply there is no template for Index to name, so the object buttons, which all work
    // through Index, stay disabled.
    AddMode = true;
    SetObjectButtonsEnabled(false);
    ui->btnOK->setText("Apply");
}

void TfrmPopTemplateEd::LoadTemplate(int32_t index)
{
    Index = index;
    // The index must be valid, and Lists must be set before this call; neither is checked here.
    const TPopTemplate& t = Lists->listTemplates[size_t(index)];
    ui->sedType->SetValue(t.Type);
    ui->chbAppObject->setChecked(t.HasAppObject != 0);
    ui->chbBaseObject->setChecked(t.HasBaseObject != 0);
    ui->chbRouteObject->setChecked(t.HasRouteObject != 0);
    // A name whose flag is off stays hidden even when the record holds one.
    if (t.HasAppObject != 0)
        ui->edAppObject->setText(platform::ToText(t.AppObject));
    if (t.HasBaseObject != 0)
        ui->edBaseObject->setText(platform::ToText(t.BaseObject));
    if (t.HasRouteObject != 0)
        ui->edRouteObject->setText(platform::ToText(t.RouteObject));
    // setChecked does not emit clicked, so the edits are brought into step by hand.
    chbAppObjectClick();
    chbBaseObjectClick();
    chbRouteObjectClick();
    FillObjectList();
}

void TfrmPopTemplateEd::btnOKClick()
{
    bool applied = false;
    if (AddMode) {
        // Apply: the template joins the document now and the dialog stays open.
        ui->btnOK->setText("OK");
        // The new template starts value-initialised and is then filled by the same code that saves
        // an edit.
        Lists->listTemplates.push_back(TPopTemplate {});
        Index = Count(Lists->listTemplates) - 1;
        SetObjectButtonsEnabled(true);
        AddMode = false;
        applied = true;
    }
    // Taken only after the push_back above, which may move the vector's elements and would leave
    // an earlier reference dangling.
    TPopTemplate& t = Lists->listTemplates[size_t(Index)];
    t.Type = ui->sedType->Value();
    t.HasAppObject = Flag(ui->chbAppObject);
    t.HasBaseObject = Flag(ui->chbBaseObject);
    t.HasRouteObject = Flag(ui->chbRouteObject);
    // A cleared flag leaves the old name in the record.
    if (t.HasAppObject == 1)
        t.AppObject = platform::FromText(ui->edAppObject->text());
    if (t.HasBaseObject == 1)
        t.BaseObject = platform::FromText(ui->edBaseObject->text());
    if (t.HasRouteObject == 1)
        t.RouteObject = platform::FromText(ui->edRouteObject->text());
    // After Apply the dialog stays open for adding objects; the next OK finds AddMode off, saves
    // the fields again and closes.
    if (!applied)
        accept();
}

// ---------------------------------------------------------------- 3D objects

void TfrmPopTemplateEd::FillObjectList()
{
    // The lines are made from the run when they come into sight, so a long
    // run refills as fast as a short one. Only the object buttons change the
    // run while the dialog is open, and each of them refills.
    const TPopTemplate& t = Lists->listTemplates[size_t(Index)];
    // A negative ObjectCount is shown as an empty list.
    ui->lb3DObjects->SetLineSource(std::max(t.ObjectCount, 0), [this](int row) {
        // Looked up on each call instead of captured, because the source outlives this method and
        // a reference could go stale when the template list grows.
        const TPopTemplate& run = Lists->listTemplates[size_t(Index)];
        // The sum is made in 64 bits so that it cannot overflow before the range test. A row whose
        // object lies outside the list is shown as a blank line.
        const int64_t k = int64_t(run.FirstObject) + row;
        if (row >= run.ObjectCount || k < 0 || k >= Count(Lists->list3DObjects))
            return QString();
        return platform::ToText(ObjectLine(row, Lists->list3DObjects[size_t(k)]));
    });
}

void TfrmPopTemplateEd::btnEditObjectClick()
{
    const int line = ui->lb3DObjects->ItemIndex();
    const TPopTemplate& t = Lists->listTemplates[size_t(Index)];
    // With no selection the line is -1, and the click does nothing.
    if (line < 0 || line >= t.ObjectCount)
        return;
    if (Edit3DObject(Lists->list3DObjects[size_t(t.FirstObject + line)], "Edit 3D object"))
        FillObjectList();
}

void TfrmPopTemplateEd::btnAddObjectClick()
{
    // Kept apart from the document until confirmed, so a cancelled add leaves the run unchanged.
    T3DObject object;
    if (!Edit3DObject(object, "Add 3D object"))
        return;
    AppendToRun(*Lists, Index, std::move(object));
    FillObjectList();
}

void TfrmPopTemplateEd::btnDeleteObjectClick()
{
    const int line = ui->lb3DObjects->ItemIndex();
    if (line < 0 || line >= Lists->listTemplates[size_t(Index)].ObjectCount)
        return;
    // Takes the position within the run, not the index in the shared list, so FirstObject is not
    // added here.
    RemoveFromRun(*Lists, Index, line);
    FillObjectList();
}

// ---------------------------------------------------------------- entries

bool EditTemplate(TMapLists& lists, int32_t index)
{
    TfrmPopTemplateEd dialog;
    // Must come before LoadTemplate, which reads the template through Lists.
    dialog.Lists = &lists;
    dialog.setWindowTitle("Edit template");
    dialog.AddMode = false;
    dialog.LoadTemplate(index);
    return dialog.exec() == QDialog::Accepted;
}

bool AddTemplate(TMapLists& lists, int32_t& index)
{
    TfrmPopTemplateEd dialog;
    dialog.Lists = &lists;
    dialog.setWindowTitle("Add template");
    dialog.EnterAddMode();
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    // Set whatever the result. Once Apply has been pressed the template is in the list, so a later
    // Cancel returns false while index still names it.
    index = dialog.Index;
    return confirmed;
}
