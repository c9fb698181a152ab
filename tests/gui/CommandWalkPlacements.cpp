// The command walk's commands in the keysite, airbase and SAM dialogs.

#include "CommandWalk.h"

namespace cmdwalk {

// Gives the widget names and captions for a kind, so that the add, edit and delete commands are
// written once. Widgets are found by exact name, so the uneven spelling, btnKeySiteAdd beside
// btnKeysiteEdit, has to stay.
CommandWalk::KindInfo CommandWalk::Info(Kind k)
{
    switch (k) {
    case Kind::Keysite:
        return {"keysite", "lbKeysite", "btnKeySiteAdd", "btnKeysiteEdit", "btnKeysiteDelete", "Add keysite",
                "Edit keysite"};
    case Kind::Airbase:
        return {"airbase", "lbAirbase", "btnAirfieldAdd", "btnAirfieldEdit", "btnAirfieldDelete",
                "Add airfield", "Edit airfield"};
    default:
        return {"SAM", "lbSAM", "btnSAMAdd", "btnSAMEdit", "btnSAMDelete", "Add SAM", "Edit SAM"};
    }
}

// Serves a placement dialog; true when it closed with OK, `p` then holding
// what it stored. In edit mode the keysite's template spin edit is bounded
// by the templates; it has the focus when the dialog opens, and each time
// the focus leaves it, it pulls its value into the bounds again.
bool CommandWalk::ServePlacement(QWidget* d, Kind kind, Placement& p, bool adding)
{
    // Follows the dialog's template spin edit, and is apart from m_.spin, which follows the main
    // window's.
    walk::SpinModel spin;
    bool spinFocused = kind == Kind::Keysite;
    if (!adding) {
        // Templates count from 0, so with 4 of them the highest value is 3.
        spin.max = m_.Templates() - 1;
        spin.SetValue(p.templ);
        if (kind == Kind::Keysite) {
            EXPECT_EQ(Child<TCSpinEdit>(d, "sedTemplate")->Text(), spin.text);
        }
    }
    // The flag makes the model leave the spin edit once per visit. Whatever moves the focus in the
    // dialog has to call this first, or the value would miss its pull into the bounds.
    auto leaveSpin = [&] {
        if (spinFocused)
            spin.FocusOut();
        spinFocused = false;
    };
    auto typeEdit = [&](const char* edit, const QString& text) {
        leaveSpin();
        TypeInto(Child(d, edit), text);
    };
    auto press = [&](const char* button) {
        leaveSpin();
        Click(Child(d, button));
    };
    auto typeFields = [&](bool good) {
        if (kind == Kind::Keysite && rng_.Chance(50)) {
            // Holds values below and above the range, text that is no number and an empty text, as
            // well as plain numbers.
            const std::array<const char*, 7> texts {"-3", "500", "0", "1", "2", "abc", ""};
            const QString text = rng_.Of(texts);
            Note("    template " + text);
            auto* spinEdit = Child<TCSpinEdit>(d, "sedTemplate");
            // Typing puts the focus back into the spin edit, so the flag is set again and the next
            // field or button counts as leaving it.
            TypeInto(SpinText(spinEdit), text, spinEdit);
            spinFocused = true;
            spin.Typed(text);
        }
        // The index of the field that gets a bad number, 0 for edX and 1 for edZ; -1 matches no
        // field.
        const int bad = good ? -1 : rng_.Pick(2);
        std::array<float*, 2> fields {&p.x, &p.z};
        const std::array<const char*, 2> edits {"edX", "edZ"};
        for (size_t i = 0; i < 2; ++i) {
            if (good && !adding && rng_.Chance(25)) { // left as shown
                // Negative zero also equals 0, so this turns it into plain zero: the sign is not
                // expected to survive the trip through the field's text.
                if (*fields[i] == 0)
                    *fields[i] = 0.0f;
                continue;
            }
            const Number& n = int(i) == bad ? rng_.Of(kBadNumbers) : rng_.Of(kGoodNumbers);
            Note(QString("    %1 '%2'").arg(edits[i]).arg(n.text));
            typeEdit(edits[i], n.text);
            // Text without a value leaves the expected number as it was.
            if (n.value)
                *fields[i] = *n.value;
        }
        if (kind == Kind::Airbase && rng_.Chance(60)) {
            p.name = StdName(rng_);
            Note(QString("    name (%1 chars)").arg(p.name.size()));
            typeEdit("edObjectName", QString::fromStdString(p.name));
        }
    };
    const int outcome = rng_.Pick(10); // 0-6 good, 7-8 bad first, 9 cancel
    if (outcome == 9) {
        Note("    Cancel");
        if (rng_.Chance(50))
            press("btnCancel");
        else
            QTest::keyClick(d, Qt::Key_Escape);
        return false;
    }
    if (outcome >= 7) {
        // typeFields writes into p, which belongs to the caller. The swaps leave the refused input
        // in scratch and give p its old values back, so a cancel changes nothing.
        Placement scratch = p;
        std::swap(scratch, p);
        typeFields(false);
        std::swap(scratch, p);
        Note("    OK refused");
        press("btnOK");
        expected_ << "Bad parameter";
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open after a bad number";
        // A refused dialog can still be cancelled, and then nothing is stored.
        if (rng_.Chance(40)) {
            Note("    Cancel");
            press("btnCancel");
            return false;
        }
        const std::array<const char*, 2> edits {"edX", "edZ"};
        std::array<float*, 2> fields {&p.x, &p.z};
        // Both numbers are typed again, whichever was refused, so p matches the dialog without
        // knowing the bad field.
        for (size_t i = 0; i < 2; ++i) {
            const Number& n = rng_.Of(kGoodNumbers);
            typeEdit(edits[i], n.text);
            *fields[i] = *n.value;
        }
        // The name is not typed again: the dialog still shows the one from the refused attempt,
        // which scratch holds.
        if (kind == Kind::Airbase)
            p.name = scratch.name;
    } else {
        typeFields(true);
    }
    Note("    OK");
    // Return in a field must confirm the dialog as OK does. The click on edZ takes the focus, so
    // the spin edit is left first.
    if (rng_.Chance(25)) {
        leaveSpin();
        QWidget* z = Child(d, "edZ");
        Click(z);
        QTest::keyClick(z, Qt::Key_Return);
    } else {
        press("btnOK");
    }
    // Read only after the focus has left the spin edit. In edit mode with 4 templates, a typed 500
    // has become 3 by now.
    if (kind == Kind::Keysite)
        p.templ = spin.Value();
    return true;
}

// Gives a record in the form shared by the three kinds. Fields a kind lacks are filled with 0 or
// an empty name, and Store drops them again.
CommandWalk::Placement CommandWalk::RecordOf(Kind kind, int i)
{
    switch (kind) {
    case Kind::Keysite: {
        const auto& r = m_.doc.listKeysites[size_t(i)];
        return {r.Template, r.X, r.Z, {}};
    }
    case Kind::Airbase: {
        const auto& r = m_.doc.listAirbases[size_t(i)];
        return {0, r.X, r.Z, r.ObjectName};
    }
    default: {
        const auto& r = m_.doc.listSAMs[size_t(i)];
        return {0, r.X, r.Z, {}};
    }
    }
}

// Writes over an existing record and does not grow the list, so i must be a valid row.
void CommandWalk::Store(Kind kind, int i, const Placement& p)
{
    switch (kind) {
    case Kind::Keysite:
        m_.doc.listKeysites[size_t(i)] = {p.templ, p.x, p.z};
        break;
    case Kind::Airbase:
        m_.doc.listAirbases[size_t(i)] = {p.x, p.z, p.name};
        break;
    default:
        m_.doc.listSAMs[size_t(i)] = {p.x, p.z};
    }
}

// The count comes from the model's document, not from the window's boxes.
int CommandWalk::Records(Kind kind)
{
    return kind == Kind::Keysite ? Count(m_.doc.listKeysites)
                                 : (kind == Kind::Airbase ? Count(m_.doc.listAirbases) : Count(m_.doc.listSAMs));
}

void CommandWalk::PlacementAdd()
{
    const Kind kind = PickKind();
    const KindInfo info = Info(kind);
    Note(QString("Add %1").arg(info.name));
    m_.FocusTo(Focus::Other);
    Placement p;
    bool ok = false;
    // The second function works on the open dialog. It hands its result out through ok and p,
    // which are captured by reference.
    Serve([&] { Click(Button(info.add)); },
          [&](QWidget* d) {
              EXPECT_EQ(d->windowTitle(), info.addCaption);
              EXPECT_EQ(Child<QLineEdit>(d, "edX")->text(), "");
              ok = ServePlacement(d, kind, p, true);
          });
    // After a cancel the document, the selection and the view stay as they were.
    if (!ok)
        return;
    // An empty record is appended first, so that Store can fill it by its index.
    switch (kind) {
    case Kind::Keysite:
        m_.doc.listKeysites.push_back({});
        break;
    case Kind::Airbase:
        m_.doc.listAirbases.push_back({});
        break;
    default:
        m_.doc.listSAMs.push_back({});
    }
    Store(kind, Records(kind) - 1, p);
    // The new record is the last line, and it becomes the selected one.
    Selection(kind) = Records(kind) - 1;
    view_ = {Area(kind), Records(kind) - 1, walk::StepView::Op::Add};
}

void CommandWalk::PlacementEdit()
{
    const Kind kind = PickKind();
    const KindInfo info = Info(kind);
    m_.FocusTo(Focus::Other);
    const int i = Selection(kind);
    Note(QString("Edit %1, line %2").arg(info.name).arg(i));
    // With no line selected the button is still pressed, to show that it opens no dialog.
    if (i < 0) {
        NoModal([&] { Click(Button(info.edit)); });
        return;
    }
    // A copy, so the document keeps its old record unless the dialog closes with OK.
    Placement p = RecordOf(kind, i);
    bool ok = false;
    Serve([&] { Click(Button(info.edit)); },
          [&](QWidget* d) {
              EXPECT_EQ(d->windowTitle(), info.editCaption);
              // Only airbases have a name field, so only their dialog can be asked for it.
              if (kind == Kind::Airbase) {
                  EXPECT_EQ(Child<QLineEdit>(d, "edObjectName")->text().toStdString(), p.name);
              }
              ok = ServePlacement(d, kind, p, false);
          });
    if (ok)
        Store(kind, i, p);
    view_ = {Area(kind), i, walk::StepView::Op::Edit};
}

void CommandWalk::PlacementDelete()
{
    const Kind kind = PickKind();
    const KindInfo info = Info(kind);
    m_.FocusTo(Focus::Other);
    // Read before the click, as the selection is gone once the line is deleted.
    const int i = Selection(kind);
    Note(QString("Delete %1, line %2").arg(info.name).arg(i));
    NoModal([&] { Click(Button(info.del)); });
    // With nothing selected the press must change nothing, so the model stays as it is.
    if (i < 0)
        return;
    switch (kind) {
    case Kind::Keysite:
        m_.doc.listKeysites.erase(m_.doc.listKeysites.begin() + i);
        break;
    case Kind::Airbase:
        m_.doc.listAirbases.erase(m_.doc.listAirbases.begin() + i);
        break;
    default:
        m_.doc.listSAMs.erase(m_.doc.listSAMs.begin() + i);
    }
    // The following records move up by one, but none of them is selected. view_ keeps i, the row
    // the deleted record had.
    Selection(kind) = -1;
    view_ = {Area(kind), i, walk::StepView::Op::Delete};
}

} // namespace cmdwalk
