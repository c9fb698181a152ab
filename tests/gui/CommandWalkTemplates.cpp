// The command walk's commands in the template dialog and the 3D object
// dialog it opens.

#include "CommandWalk.h"

namespace cmdwalk {

// Clicks and types through the template dialog and the 3D object dialog nested in it, and makes
// the same changes in the model m_, so that the window can be compared with it. Serve wraps a
// click that should open a dialog, NoModal one that should open none. TemplateForm holds what the
// template dialog shows and reaches the model only through WriteTemplate, after Apply or OK.
// Objects take another path: ObjectCommands changes the model's lists at once, so those changes
// outlive a Cancel of the template dialog.
void CommandWalk::WriteTemplate(const TemplateForm& f, TPopTemplate& t)
{
    int32_t type = 0;
    // Text that is no integer, such as the "abc" typed by ChangeTemplateFields, is stored as type
    // 0.
    t.Type = platform::TryStrToInt(f.type.toStdString(), type) ? type : 0;
    std::array<int32_t*, 3> flags {&t.HasAppObject, &t.HasBaseObject, &t.HasRouteObject};
    std::array<std::string*, 3> names {&t.AppObject, &t.BaseObject, &t.RouteObject};
    for (size_t i = 0; i < 3; ++i) {
        *flags[i] = f.checked[i] ? 1 : 0;
        // An unticked box clears only its flag; the name already in the template stays, so t must
        // hold the old record when an edit is written.
        if (f.checked[i])
            *names[i] = f.names[i].toStdString();
    }
}

// Makes up to three random changes and mirrors each in f, which must match the dialog on entry.
// The model is left alone, so a caller that cancels simply drops f.
void CommandWalk::ChangeTemplateFields(QWidget* d, TemplateForm& f)
{
    for (int k = rng_.Pick(4); k > 0; --k) {
        const int what = rng_.Pick(3);
        if (what == 0) {
            f.type = rng_.Chance(20) ? (rng_.Chance(50) ? "abc" : "") : QString(rng_.Of(kIntegers));
            Note("  type " + f.type);
            auto* spin = Child<TCSpinEdit>(d, "sedType");
            TypeInto(SpinText(spin), f.type, spin);
        } else if (what == 1) {
            const size_t row = size_t(rng_.Pick(3));
            Note(QString("  toggle ") + kChecks[row]);
            Click(Child(d, kChecks[row]));
            // The name in f is kept when the box is unticked, so ticking it again without typing
            // makes WriteTemplate store that earlier name.
            f.checked[row] = !f.checked[row];
        } else {
            const size_t row = size_t(rng_.Pick(3));
            if (!f.checked[row])
                continue; // a greyed edit takes no typing
            f.names[row] = Name(rng_);
            Note(QString("  name %1 (%2 chars)").arg(kNameEdits[row]).arg(f.names[row].size()));
            TypeInto(Child(d, kNameEdits[row]), f.names[row]);
        }
    }
}

// Fills the 3D object dialog; true when it closed with OK, with the object
// as it then is in `o`.
bool CommandWalk::ServeObjectDialog(QWidget* d, T3DObject& o)
{
    const int outcome = rng_.Pick(10); // 0-6 good, 7-8 bad first, 9 cancel
    std::array<QString, 4> texts;
    // With good false, one edit picked at random gets a bad number and no edit is skipped. With
    // good true, bad is -1, which matches no index, so the numbers typed are all good ones.
    auto fill = [&](bool good) {
        const std::array<const char*, 3> edits {"edX", "edZ", "edHeading"};
        std::array<float*, 3> fields {&o.X, &o.Z, &o.Heading};
        const int bad = good ? -1 : rng_.Pick(3);
        for (size_t i = 0; i < 3; ++i) {
            if (good && rng_.Chance(30)) { // left as shown
                // The comparison holds for -0 as well as +0, so a stored -0 becomes the +0 that OK
                // reads back from the untouched edit.
                if (*fields[i] == 0)
                    *fields[i] = 0.0f; // -0 shows as 0
                continue;
            }
            const Number& n = int(i) == bad ? rng_.Of(kBadNumbers) : rng_.Of(kGoodNumbers);
            TypeInto(Child(d, edits[i]), n.text);
            // A number without a value leaves the field as it was.
            if (n.value)
                *fields[i] = *n.value;
        }
        if (rng_.Chance(60)) {
            o.Name = StdName(rng_);
            TypeInto(Child(d, "edName"), QString::fromStdString(o.Name.str()));
        }
    };
    // Outcomes 7 to 9 first try OK with a bad number. After that 9 always cancels, while 7 and 8
    // cancel in 40% of cases and otherwise type good values and go on to OK.
    if (outcome >= 7) {
        // fill writes straight into o, so the object is copied first and swapped back afterwards.
        // Without this, a Cancel after the bad try would hand the caller values the dialog never
        // accepted.
        T3DObject scratch = o;
        std::swap(scratch, o);
        fill(false);
        std::swap(scratch, o);
        Note("    object dialog: bad number");
        Click(Child(d, "btnOK"));
        expected_ << "Bad parameter";
        EXPECT_TRUE(d->isVisible()) << "the object dialog stays open after a bad number";
        if (outcome == 9 || rng_.Chance(40)) {
            Note("    object dialog: Cancel");
            Click(Child(d, "btnCancel"));
            return false;
        }
        // Every edit is typed again below, so what the bad try left does
        // not count.
        const std::array<const char*, 3> edits {"edX", "edZ", "edHeading"};
        std::array<float*, 3> fields {&o.X, &o.Z, &o.Heading};
        for (size_t i = 0; i < 3; ++i) {
            // No edit may be skipped here, unlike in fill(true): the bad text or another number
            // from the failed try may still stand in it. The value is read unchecked, so each
            // entry of kGoodNumbers needs one.
            const Number& n = rng_.Of(kGoodNumbers);
            TypeInto(Child(d, edits[i]), n.text);
            *fields[i] = *n.value;
        }
        o.Name = StdName(rng_);
        TypeInto(Child(d, "edName"), QString::fromStdString(o.Name.str()));
    } else if (outcome == 6) {
        Note("    object dialog: Cancel");
        if (rng_.Chance(50))
            Click(Child(d, "btnCancel"));
        else
            QTest::keyClick(d, Qt::Key_Escape);
        return false;
    } else {
        fill(true);
    }
    Note("    object dialog: OK");
    if (rng_.Chance(25)) {
        QWidget* x = Child(d, "edX");
        Click(x);
        QTest::keyClick(x, Qt::Key_Return);
    } else {
        Click(Child(d, "btnOK"));
    }
    return true;
}

// Works on the template at index, which must already exist in the model. selection mirrors the
// list's selected line, with -1 for none; it is dropped after an accepted Add or Edit and after a
// Delete, but survives a cancelled object dialog.
void CommandWalk::ObjectCommands(QWidget* d, int32_t index)
{
    int selection = -1;
    for (int k = rng_.Pick(4); k > 0; --k) {
        TListBox* box = Child<TListBox>(d, "lb3DObjects");
        const int lines = box->Count();
        const int what = rng_.Pick(10);
        if (what < 4) {
            Note("  object Add");
            T3DObject o;
            bool ok = false;
            Serve([&] { Click(Child(d, "btnAddObject")); },
                  [&](QWidget* od) {
                      EXPECT_EQ(od->windowTitle(), "Add 3D object");
                      EXPECT_EQ(Child<QLineEdit>(od, "edX")->text(), "0");
                      ok = ServeObjectDialog(od, o);
                  });
            if (ok) {
                m_.AddObject(index, o);
                selection = -1;
            }
        } else if (what < 6 && lines > 0) {
            const int row = rng_.Pick(lines);
            Note(QString("  select object line %1").arg(row));
            ClickLine(box, row);
            selection = row;
        } else if (what < 8) {
            Note(QString("  object Edit, line %1").arg(selection));
            if (selection < 0) {
                NoModal([&] { Click(Child(d, "btnEditObject")); });
                continue;
            }
            const TPopTemplate& t = m_.doc.listTemplates[size_t(index)];
            T3DObject o = m_.doc.list3DObjects[size_t(t.FirstObject + selection)];
            bool ok = false;
            Serve([&] { Click(Child(d, "btnEditObject")); },
                  [&](QWidget* od) {
                      EXPECT_EQ(od->windowTitle(), "Edit 3D object");
                      EXPECT_EQ(Child<QLineEdit>(od, "edName")->text().toStdString(), o.Name);
                      ok = ServeObjectDialog(od, o);
                  });
            if (ok) {
                m_.doc.list3DObjects[size_t(t.FirstObject + selection)] = o;
                selection = -1;
            }
        } else {
            Note(QString("  object Delete, line %1").arg(selection));
            if (selection < 0) {
                NoModal([&] { Click(Child(d, "btnDeleteObject")); });
                continue;
            }
            // Delete acts at once, without a question, so the model follows directly.
            NoModal([&] { Click(Child(d, "btnDeleteObject")); });
            m_.DeleteObject(index, selection);
            selection = -1;
        }
        CheckDialogObjects(d, index, selection);
    }
}

void CommandWalk::TemplateAdd()
{
    // The count before the Add is the index the new template will get: with three templates, it is
    // 3.
    view_ = {walk::StepView::Area::Template, m_.Templates(), walk::StepView::Op::Add};
    const int outcome = rng_.Pick(3); // 0 Cancel, 1 Apply then Cancel, 2 Apply then OK
    Note(QString("Template Add: %1").arg(std::array {"Cancel", "Apply, Cancel", "Apply, OK"}[outcome]));
    m_.FocusTo(Focus::Other);
    Serve([&] { Click(Button("btnAddTemplate")); },
          [&](QWidget* d) {
              EXPECT_EQ(d->windowTitle(), "Add template");
              EXPECT_EQ(Child<QPushButton>(d, "btnOK")->text(), "Apply");
              EXPECT_FALSE(Child(d, "btnAddObject")->isEnabled());
              TemplateForm f;
              ChangeTemplateFields(d, f);
              if (outcome == 0) {
                  Click(Child(d, "btnCancel"));
                  return;
              }
              Click(Child(d, "btnOK")); // Apply
              EXPECT_TRUE(d->isVisible()) << "Apply leaves the dialog open";
              EXPECT_EQ(Child<QPushButton>(d, "btnOK")->text(), "OK");
              // Apply already creates the template, so the model gets it here and not at the final
              // OK. It starts from an empty record, so names of unticked boxes stay empty.
              m_.doc.listTemplates.push_back(TPopTemplate {});
              const int32_t index = m_.Templates() - 1;
              WriteTemplate(f, m_.doc.listTemplates.back());
              ObjectCommands(d, index);
              // These later changes count only if OK follows. After a Cancel the template keeps
              // the fields written at Apply, together with the objects changed since.
              ChangeTemplateFields(d, f);
              if (outcome == 1) {
                  if (rng_.Chance(50))
                      Click(Child(d, "btnCancel"));
                  else
                      QTest::keyClick(d, Qt::Key_Escape);
                  return;
              }
              Click(Child(d, "btnOK"));
              WriteTemplate(f, m_.doc.listTemplates[size_t(index)]);
          });
    m_.AfterTemplateAdd();
}

void CommandWalk::TemplateEdit()
{
    m_.FocusTo(Focus::Other);
    const int32_t i = m_.spin.Value();
    if (i < 0 || i >= m_.Templates()) {
        Note("Template Edit: no template");
        NoModal([&] { Click(Button("btnEditTemplate")); });
        return;
    }
    const bool ok = rng_.Chance(60);
    Note(QString("Template Edit %1: %2").arg(i).arg(ok ? "OK" : "Cancel"));
    view_ = {walk::StepView::Area::Template, i, walk::StepView::Op::Edit};
    // The template with its run, to tell whether a Cancel left it changed.
    const auto state = [this, i] {
        const TPopTemplate& t = m_.doc.listTemplates[size_t(i)];
        std::vector<T3DObject> run;
        // An ObjectCount of -1 gives an empty run. The objects are compared as well because
        // editing one in place leaves the template record itself unchanged.
        for (int32_t k = 0; k < t.ObjectCount; ++k)
            run.push_back(m_.doc.list3DObjects[size_t(t.FirstObject + k)]);
        return std::pair(t, run);
    };
    const auto before = state();
    Serve([&] { Click(Button("btnEditTemplate")); },
          [&](QWidget* d) {
              EXPECT_EQ(d->windowTitle(), "Edit template");
              const TPopTemplate& t = m_.doc.listTemplates[size_t(i)];
              TemplateForm f;
              f.type = QString::number(t.Type);
              // Any nonzero flag counts as ticked, so a stored 5 becomes 1 when OK writes the form
              // back.
              f.checked = {t.HasAppObject != 0, t.HasBaseObject != 0, t.HasRouteObject != 0};
              const std::array<const std::string*, 3> names {&t.AppObject, &t.BaseObject, &t.RouteObject};
              for (size_t k = 0; k < 3; ++k) {
                  // An unticked box shows a blank edit even if the template still stores a name.
                  // Ticking it and pressing OK without typing therefore stores an empty name,
                  // while leaving it unticked keeps the stored one.
                  f.names[k] = f.checked[k] ? QString::fromStdString(*names[k]) : QString();
                  EXPECT_EQ(Child<QCheckBox>(d, kChecks[k])->isChecked(), f.checked[k]) << kChecks[k];
                  EXPECT_EQ(Child<QLineEdit>(d, kNameEdits[k])->text(), f.names[k]) << kNameEdits[k];
                  EXPECT_EQ(Child(d, kNameEdits[k])->isEnabled(), f.checked[k]) << kNameEdits[k];
              }
              EXPECT_EQ(Child<TCSpinEdit>(d, "sedType")->Text(), f.type);
              CheckDialogObjects(d, i, -1);
              ChangeTemplateFields(d, f);
              ObjectCommands(d, i);
              ChangeTemplateFields(d, f);
              if (!ok) {
                  Click(Child(d, "btnCancel"));
                  return;
              }
              Click(Child(d, "btnOK"));
              WriteTemplate(f, m_.doc.listTemplates[size_t(i)]);
          });
    const auto after = state();
    // The std::equal overload with both end iterators also returns false when the runs differ in
    // length, as after an Add or Delete.
    const bool same = SameRecord(before.first, after.first)
        && std::equal(before.second.begin(), before.second.end(), after.second.begin(), after.second.end(),
                      [](const T3DObject& a, const T3DObject& b) { return SameRecord(a, b); });
    // A Cancel that left the objects changed shows them all the same.
    if (ok || !same)
        m_.ShowTemplate(i);
}

void CommandWalk::TemplateDelete()
{
    m_.FocusTo(Focus::Other);
    const int32_t i = m_.spin.Value();
    Note(QString("Template Delete %1").arg(i));
    view_ = {walk::StepView::Area::Template, i, walk::StepView::Op::Delete};
    NoModal([&] { Click(Button("btnDeleteTemplate")); });
    if (i < 0 || i >= m_.Templates())
        return;
    // A refused delete leaves a message to expect, such as the one for a template that a keysite
    // still uses; otherwise the model has removed the template and no message is due.
    if (std::optional<QString> refusal = m_.DeleteTemplate(i))
        expected_ << *refusal;
}

} // namespace cmdwalk
