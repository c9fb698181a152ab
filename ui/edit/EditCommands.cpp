/*
 * Carries out the edit commands on whatever Target finds: the map's selection, a line in a
 * placement list or a line in the 3D object list. Copying commands turn the target into a small
 * document of its own, which goes to the clipboard or back into the map through Append. Changing
 * commands get a step from the document functions, which have then already altered the document,
 * and hand it to the host's CommitEdit; a null step means there is nothing to commit.
 */
#include "ui/edit/EditCommands.h"

#include "platform/qt/ListBox.h"
#include "platform/qt/Prompts.h"
#include "ui/edit/MapClipboard.h"
#include "ui/edit/MoveByDialog.h"
#include "ui/map/MapCanvas.h"
#include "ui/map/frmMap.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <cmath>

namespace {

// The name tables below and the counts in Append are indexed by int(kind), so their order must
// follow the enum's values, and a kind added here needs an entry in each.
constexpr TPlacementKind kKinds[] = {TPlacementKind::Keysite, TPlacementKind::Airbase, TPlacementKind::Sam};
const char* const kBoxes[] = {"lbKeysite", "lbAirbase", "lbSAM"};
const char* const kEditButtons[] = {"btnKeysiteEdit", "btnAirfieldEdit", "btnSAMEdit"};
const char* const kDeleteButtons[] = {"btnKeysiteDelete", "btnAirfieldDelete", "btnSAMDelete"};

// Null when the form has no list of that name. Append and MoveBy dereference the result, so the
// lists they select in must exist.
TListBox* Box(const QWidget* form, TPlacementKind kind) { return form->findChild<TListBox*>(kBoxes[int(kind)]); }

int32_t CountOf(const TMapLists& d, TPlacementKind kind)
{
    return kind == TPlacementKind::Keysite ? Count(d.listKeysites)
        : kind == TPlacementKind::Airbase  ? Count(d.listAirbases)
                                           : Count(d.listSAMs);
}

TStepFocus GroupFocus(unsigned lists, bool removed)
{
    TStepFocus focus {TStepFocus::TArea::Group, -1, removed, false, false};
    focus.lists = lists;
    return focus;
}

// Sets one bit for each kind that has an index in the set: two keysites and one SAM give the
// keysite bit and the SAM bit, whatever the number of records.
unsigned ListsOf(const TPlacementSet& set)
{
    unsigned lists = 0;
    for (TPlacementKind kind : kKinds)
        if (!set.Of(kind).empty())
            lists |= ListBit(kind);
    return lists;
}

QString Plural(size_t n, const char* one, const char* many)
{
    return QString::number(qulonglong(n)) + ' ' + (n == 1 ? one : many);
}

} // namespace

TEditCommands::TEditCommands(TEditHost& host, QWidget* form)
    : QObject(form)
    , host_(host)
    , form_(form)
{
    setObjectName("editCommands");
    // The form owns each action and also has it added, which is what makes its shortcut work while
    // the form's window is active. An empty key leaves the action without a shortcut.
    const auto make = [this](const char* name, const QString& text, QKeySequence key, auto slot) {
        auto* action = new QAction(text, form_);
        action->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        form_->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    actCut_ = make("actCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), &TEditCommands::Cut);
    actCopy_ = make("actCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), &TEditCommands::Copy);
    actPaste_ = make("actPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), &TEditCommands::Paste);
    actDuplicate_ = make("actDuplicate", "Dup&licate", QKeySequence(Qt::CTRL | Qt::Key_D), &TEditCommands::Duplicate);
    actDelete_ = make("actDelete", "&Delete", QKeySequence(Qt::Key_Delete), &TEditCommands::Delete);
    actCopyTemplate_ = make("actCopyTemplate", "Copy te&mplate", {}, &TEditCommands::CopyTemplate);
    actMoveBy_ = make("actMoveBy", QString::fromUtf8("Move &by\u2026"), {}, &TEditCommands::MoveBy);
    actCopyTemplate_->setToolTip("Copy the template on show with its 3D objects");
    actMoveBy_->setToolTip("Move the selected placements by an offset in X and Z");
    for (TPlacementKind kind : kKinds)
        if (TListBox* box = Box(form_, kind))
            box->installEventFilter(this);
}

bool TEditCommands::MapActive() const
{
    const TfrmMap* map = host_.EditMap();
    return map && map->isVisible() && map->isActiveWindow();
}

// The active map window wins over any list focus. Otherwise the focused list decides, and with no
// list focused the kind stays None, which the commands must cope with.
TEditCommands::TTarget TEditCommands::Target() const
{
    TTarget t;
    if (MapActive()) {
        t.kind = TTarget::TKind::Map;
        t.set = host_.EditMap()->Canvas()->Selected().AsSet();
        return t;
    }
    const QWidget* focus = QApplication::focusWidget();
    const TMapLists& doc = host_.EditDocument();
    for (TPlacementKind kind : kKinds) {
        const TListBox* box = Box(form_, kind);
        if (!focus || focus != box)
            continue;
        const int index = box->ItemIndex();
        // A line outside the document's list leaves the kind at None. The search ends here all the
        // same, since only one widget can have the focus.
        if (index >= 0 && index < CountOf(doc, kind)) {
            t.kind = TTarget::TKind::Placements;
            t.set.Of(kind) = {index};
        }
        return t;
    }
    const TListBox* objects = form_->findChild<TListBox*>("lb3DObjects");
    if (focus && focus == objects && host_.ShownTemplate() >= 0) {
        t.kind = TTarget::TKind::Object;
        t.templ = host_.ShownTemplate();
        t.line = objects->ItemIndex();
        if (t.line >= doc.listTemplates[size_t(t.templ)].ObjectCount)
            t.line = -1;
    }
    return t;
}

// Fills records with copies and leaves the document alone. False means there is nothing to copy:
// no target, no object line, or a set that is empty or reaches outside the document.
bool TEditCommands::Records(const TTarget& target, TMapLists& records) const
{
    const TMapLists& doc = host_.EditDocument();
    switch (target.kind) {
    case TTarget::TKind::Map:
    case TTarget::TKind::Placements:
        if (target.set.Empty() || !target.set.Inside(doc))
            return false;
        records = CopyPlacements(doc, target.set);
        return true;
    case TTarget::TKind::Object:
        if (target.line < 0)
            return false;
        records = CopyObjects(doc, target.templ, {target.line});
        return true;
    case TTarget::TKind::None:
        break;
    }
    return false;
}

void TEditCommands::Copy()
{
    TMapLists records;
    if (Records(Target(), records))
        clipboard::Put(records, host_.EditVariant());
}

void TEditCommands::CopyTemplate()
{
    const int32_t t = host_.ShownTemplate();
    if (t >= 0 && t < Count(host_.EditDocument().listTemplates))
        clipboard::Put(TemplateAsDocument(host_.EditDocument(), t), host_.EditVariant());
}

void TEditCommands::Cut()
{
    // The target is found once and used for both halves, so what is deleted is what was copied.
    // Without records the command ends before the clipboard is overwritten.
    const TTarget target = Target();
    TMapLists records;
    if (!Records(target, records))
        return;
    clipboard::Put(records, host_.EditVariant());
    DeleteTarget(target, "Cut");
}

void TEditCommands::Delete()
{
    const TTarget target = Target();
    if (target.kind == TTarget::TKind::Placements) {
        // A line: exactly what its list's Delete button does.
        for (TPlacementKind kind : kKinds)
            if (!target.set.Of(kind).empty())
                form_->findChild<QPushButton*>(kDeleteButtons[int(kind)])->click();
        return;
    }
    // Map selections, object lines and the empty target end up here, so DeleteTarget can be given
    // an empty set or line -1.
    DeleteTarget(target, "Delete");
}

void TEditCommands::DeleteTarget(const TTarget& target, const std::string& verb)
{
    TMapLists& doc = host_.EditDocument();
    if (target.kind == TTarget::TKind::Object) {
        auto step = DeleteObjectLine(doc, target.templ, target.line, verb + " 3D object " + std::to_string(target.line));
        if (step)
            host_.CommitEdit(std::move(step), {TStepFocus::TArea::Template, target.templ});
        return;
    }
    if (auto step = DeletePlacements(doc, target.set, verb))
        host_.CommitEdit(std::move(step), GroupFocus(ListsOf(target.set), true));
}

void TEditCommands::Paste()
{
    const TTarget target = Target();
    QWidget* parent = target.kind == TTarget::TKind::Map ? static_cast<QWidget*>(host_.EditMap()) : form_;
    TMapLists records;
    QString problem;
    if (!clipboard::Take(records, problem)) {
        platform::ShowMessage("Nothing pasted: " + problem + ".", parent);
        return;
    }
    TMapLists& doc = host_.EditDocument();
    // Decides where the records go when the 3D object list has the focus: one placement among them
    // is enough to send everything through Append instead of into the template on show.
    const bool placements = !records.listKeysites.empty() || !records.listAirbases.empty() || !records.listSAMs.empty();
    if (target.kind == TTarget::TKind::Object && !placements) {
        // Into the 3D object list: the objects join the template on show.
        std::vector<T3DObject> objects(std::make_move_iterator(records.list3DObjects.begin()),
                                       std::make_move_iterator(records.list3DObjects.end()));
        const std::string name = "Paste " + Plural(objects.size(), "3D object", "3D objects").toStdString();
        if (auto step = AppendObjects(doc, target.templ, std::move(objects), name))
            host_.CommitEdit(std::move(step), {TStepFocus::TArea::Template, target.templ});
        return;
    }
    // Adjusts the records in place against the document as it is before they join it, so it has to
    // run before Append. The count is carried along and shown only after a successful step.
    const int32_t unnamed = RewireKeysites(doc, records);
    if (target.kind == TTarget::TKind::Map && placements) {
        // The middle of the records' extent under the pointer, their
        // offsets to each other kept; the offset rounded as a drag's is.
        mapview::TBounds extent;
        // Coordinates that are not finite are left out, since a single infinity would spoil the
        // middle of the extent.
        auto add = [&](const auto& list) {
            for (const auto& r : list)
                if (std::isfinite(r.X) && std::isfinite(r.Z))
                    extent.Add(r.X, r.Z);
        };
        add(records.listKeysites);
        add(records.listAirbases);
        add(records.listSAMs);
        const TMapCanvas* canvas = host_.EditMap()->Canvas();
        double px = 0, pz = 0;
        canvas->PointerWorld(px, pz);
        float dx = 0, dz = 0;
        // Records from X 100 to 300 have their middle at 200; with the pointer at 1000 the offset
        // is 800 before rounding, so they land at 900 and 1100. Each bound is halved before the
        // addition so that two very large ones cannot overflow. An empty extent keeps the offset
        // at 0.
        bool inRange = extent.Empty()
            || (mapview::SnapCoordinate(px - (extent.minX / 2 + extent.maxX / 2), canvas->View().Scale(), dx)
                && mapview::SnapCoordinate(pz - (extent.minZ / 2 + extent.maxZ / 2), canvas->View().Scale(), dz));
        // Stops shifting at the first coordinate that fails. The half shifted records are only
        // this paste's own copy and are dropped with it, so the document never sees them.
        auto shift = [&](auto& list) {
            for (auto& r : list)
                inRange = inRange && ShiftedCoordinate(r.X, dx, r.X) && ShiftedCoordinate(r.Z, dz, r.Z);
        };
        shift(records.listKeysites);
        shift(records.listAirbases);
        shift(records.listSAMs);
        if (!inRange) {
            platform::ShowMessage("Nothing pasted: a placement would lie beyond the float range there.", parent);
            return;
        }
    }
    Append(target, std::move(records), "Paste", unnamed);
}

// Works like Copy and Paste in one but leaves the clipboard alone. Nothing here offsets the
// copies.
void TEditCommands::Duplicate()
{
    const TTarget target = Target();
    TMapLists& doc = host_.EditDocument();
    if (target.kind == TTarget::TKind::Object) {
        if (target.line < 0)
            return;
        std::vector<T3DObject> copy {doc.list3DObjects[size_t(doc.listTemplates[size_t(target.templ)].FirstObject
                                                              + target.line)]};
        if (auto step = AppendObjects(doc, target.templ, std::move(copy),
                                      "Duplicate 3D object " + std::to_string(target.line)))
            host_.CommitEdit(std::move(step), {TStepFocus::TArea::Template, target.templ});
        return;
    }
    TMapLists records;
    if (!Records(target, records))
        return;
    const int32_t unnamed = RewireKeysites(doc, records);
    Append(target, std::move(records), "Duplicate", unnamed);
}

void TEditCommands::Append(const TTarget& target, TMapLists records, const QString& verb, int32_t unnamed)
{
    TMapLists& doc = host_.EditDocument();
    // Must be read before AppendRecords changes the document, because the new lines are found by
    // comparing these counts with the later ones.
    const std::array<int32_t, 3> before {CountOf(doc, TPlacementKind::Keysite), CountOf(doc, TPlacementKind::Airbase),
                                         CountOf(doc, TPlacementKind::Sam)};
    // Templates have no entry in kKinds, so their bit is set separately.
    unsigned lists = records.listTemplates.empty() ? 0 : kListTemplates;
    for (TPlacementKind kind : kKinds)
        if (CountOf(records, kind) > 0)
            lists |= ListBit(kind);
    auto step = AppendRecords(doc, std::move(records), verb.toStdString());
    if (!step)
        return;
    host_.CommitEdit(std::move(step), GroupFocus(lists, false));
    // As Add leaves it: the last new line selected, without its click.
    mapview::TMapSelection added;
    for (TPlacementKind kind : kKinds) {
        const int32_t count = CountOf(doc, kind);
        if (count == before[size_t(kind)])
            continue;
        Box(form_, kind)->SetItemIndex(count - 1);
        for (int32_t i = before[size_t(kind)]; i < count; ++i)
            added.Add({kind, i});
    }
    if (target.kind == TTarget::TKind::Map)
        host_.EditMap()->Canvas()->SetSelected(added);
    // The two forms carry the verb as well: 1 gives "1 pasted keysite names no template of this
    // map", 2 gives "2 pasted keysites name no template of this map".
    if (unnamed > 0)
        host_.ShowEditStatus(Plural(size_t(unnamed), "pasted keysite names", "pasted keysites name")
                             + " no template of this map");
}

void TEditCommands::MoveBy()
{
    // Taken before the dialog opens, because the dialog takes the focus and the active window,
    // from which Target works.
    const TTarget target = Target();
    if ((target.kind != TTarget::TKind::Map && target.kind != TTarget::TKind::Placements) || target.set.Empty())
        return;
    QWidget* parent = target.kind == TTarget::TKind::Map ? static_cast<QWidget*>(host_.EditMap()) : form_;
    float dx = 0, dz = 0;
    const QString what = "Move " + QString::fromStdString(PlacementsName(target.set)) + " by:";
    if (!AskMoveBy(parent, what, dx, dz))
        return;
    TMapLists& doc = host_.EditDocument();
    // Checked for the whole set before anything moves, so either all the placements move or none
    // does.
    if (MoveLeavesFloatRange(doc, target.set, dx, dz)) {
        platform::ShowMessage("Nothing moved: a position would lie beyond the float range.", parent);
        return;
    }
    auto step = MovePlacements(doc, target.set, dx, dz);
    if (!step)
        return;
    host_.CommitEdit(std::move(step), GroupFocus(ListsOf(target.set), false));
    // Selects the moved line again after the commit. A list target holds a single index, so
    // front() is that line.
    if (target.kind == TTarget::TKind::Placements)
        for (TPlacementKind kind : kKinds)
            if (!target.set.Of(kind).empty())
                Box(form_, kind)->SetItemIndex(target.set.Of(kind).front());
}

bool TEditCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Enter key of the number pad arrives with KeypadModifier, which is masked out so that
        // both keys work. Enter with Shift, Ctrl or Alt is passed on.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            for (TPlacementKind kind : kKinds) {
                TListBox* box = Box(form_, kind);
                if (watched == box && box->ItemIndex() >= 0) {
                    form_->findChild<QPushButton*>(kEditButtons[int(kind)])->click();
                    // Returning true keeps the key from the list and from anything after it, such
                    // as a default button. With no line selected the key goes its usual way.
                    return true;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
