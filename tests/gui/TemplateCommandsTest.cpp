/*
 * Drives the template commands of the main window through their real dialogs and checks the
 * document, the labels and the saved bytes afterwards. Each command is a click that opens a modal
 * dialog, so the code that acts inside it is registered first and runs while the click is still
 * waiting. Templates own runs in one shared object list, given by FirstObject and ObjectCount, and
 * many checks are about keeping those runs whole while objects are added, removed or moved.
 * Expected results are often built by hand as a second document, saved and compared byte for byte.
 * The last test mixes the commands at random and checks the runs after every step.
 */
#include "MainWindowFixture.h"
#include "ModalHelper.h"

#include <QCheckBox>
#include <random>

namespace {

using testgui::In;
using testgui::MaybeWhenModal;
using testgui::Press;
using testgui::WhenModal;

// Clicks the middle of the line as a user would, so the dialog's own selection handling runs. The
// row must exist, as a missing one has no rectangle to click.
void SelectLine(QWidget* dialog, int row)
{
    TListBox* b = In<TListBox>(dialog, "lb3DObjects");
    QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, b->visualRect(b->model()->index(row, 0)).center());
}

// Runs the 3D object dialog that `button` of the template dialog opens.
void ObjectDialog(QWidget* templateDialog, const char* button, std::optional<std::array<QString, 4>> values)
{
    // The handler is registered before the press, because Press does not come back until the
    // object dialog has closed.
    auto watch = WhenModal([&](QWidget* d) {
        if (!values) {
            Press(d, "btnCancel");
            return;
        }
        // The values come as name, X, Z, heading, whereas a T3DObject lists its name last: {"new",
        // "1.5", "2", "45"} is stored as {1.5f, 2, 45, "new"}.
        In<QLineEdit>(d, "edName")->setText((*values)[0]);
        In<QLineEdit>(d, "edX")->setText((*values)[1]);
        In<QLineEdit>(d, "edZ")->setText((*values)[2]);
        In<QLineEdit>(d, "edHeading")->setText((*values)[3]);
        Press(d, "btnOK");
    });
    Press(templateDialog, button);
    EXPECT_TRUE(watch->Ran()) << button;
}

// Every helper here works on the fixture's one window, so the spinner's current index decides
// which template the edit and delete buttons act on.
class TemplateCommandsTest : public MainWindowTest {
protected:
    // Opens the template dialog with `button` and runs act inside it.
    bool WithDialog(const char* button, const std::function<void(QWidget*)>& act)
    {
        // Returns once the dialog has closed, so act has to press a button that closes it or the
        // call hangs. The result tells whether a dialog came up at all.
        auto watch = WhenModal(act);
        Click(button);
        return watch->Ran();
    }
    void Show()
    {
        window.show();
        // A failed ASSERT leaves only this helper; the test itself would run on with the failure
        // recorded.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    std::vector<char> Saved()
    {
        Recorder events;
        // An EXPECT, since gtest's ASSERT cannot be used in a function that returns a value. The
        // same file is overwritten each time, but the bytes are returned, so an earlier result
        // stays good for comparison.
        EXPECT_TRUE(SaveMap((dir / "saved.bin").string(), window.Lists, window.RouteFormat, events));
        return ReadFileBytes(dir / "saved.bin");
    }
};

// Until Apply is pressed the new template is not in the document, so the object buttons are
// greyed: they would have no run to work on.
TEST_F(TemplateCommandsTest, DialogControlsAndCaptions)
{
    WithDialog("btnAddTemplate", [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "Add template");
        EXPECT_EQ(In<QPushButton>(d, "btnOK")->text(), "Apply");
        EXPECT_TRUE(In<QPushButton>(d, "btnOK")->isDefault());
        for (const char* b : {"btnAddObject", "btnEditObject", "btnDeleteObject"})
            EXPECT_FALSE(In(d, b)->isEnabled()) << b;
        for (const char* e : {"edAppObject", "edBaseObject", "edRouteObject"})
            EXPECT_FALSE(In(d, e)->isEnabled()) << e;
        EXPECT_EQ(In(d, "lb3DObjects")->geometry(), QRect(296, 32, 377, 129));
        EXPECT_EQ(In(d, "edRouteObject")->geometry(), QRect(145, 85, 121, 21));
        EXPECT_EQ(In<QLabel>(d, "Label3")->text(), "Approximation object:");
        EXPECT_EQ(In<QLabel>(d, "Label1")->text(), "Objects");
        // a checked box enables its edit
        QTest::mouseClick(In(d, "chbBaseObject"), Qt::LeftButton);
        EXPECT_TRUE(In(d, "edBaseObject")->isEnabled());
        Press(d, "btnCancel");
    });
    EXPECT_TRUE(window.Lists.listTemplates.empty());
}

TEST_F(TemplateCommandsTest, EmptyDocumentEditAndDeleteDoNothingAddWorks)
{
    for (const char* button : {"btnEditTemplate", "btnDeleteTemplate"}) {
        // No dialog is expected, so the waiting is optional. Should one open all the same, the
        // callback cancels it and the test fails instead of hanging.
        auto watch = MaybeWhenModal([](QWidget* d) { Press(d, "btnCancel"); }, 200);
        Click(button);
        EXPECT_FALSE(watch->Ran()) << button;
    }
    // Add then Cancel without Apply: nothing at all.
    WithDialog("btnAddTemplate", [](QWidget* d) { Press(d, "btnCancel"); });
    // Still "0000", not the plain "0" seen after deleting the last template: a cancelled add on an
    // empty document does not rewrite the label.
    EXPECT_EQ(Label("lblPopCount")->text(), "0000");

    WithDialog("btnAddTemplate", [](QWidget* d) {
        In<TCSpinEdit>(d, "sedType")->SetText("42");
        QTest::mouseClick(In(d, "chbAppObject"), Qt::LeftButton);
        In<QLineEdit>(d, "edAppObject")->setText("tower_lod");
        // The button does two jobs. The first press stores the template, keeps the dialog open and
        // turns the caption to OK; the second press closes it.
        Press(d, "btnOK"); // Apply
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(In<QPushButton>(d, "btnOK")->text(), "OK");
        EXPECT_TRUE(In(d, "btnAddObject")->isEnabled());
        Press(d, "btnOK");
    });
    ASSERT_EQ(window.Lists.listTemplates.size(), 1u);
    const TPopTemplate& t = window.Lists.listTemplates[0];
    EXPECT_EQ(t.Type, 42);
    EXPECT_EQ(t.HasAppObject, 1);
    EXPECT_EQ(t.AppObject, "tower_lod");
    EXPECT_EQ(t.ObjectCount, 0);
    EXPECT_EQ(Label("lblPopCount")->text(), "1");
    EXPECT_EQ(Spinner()->Text(), "0");
    // The spinner holds an index counted from 0, so one template gives a maximum of 0 and nothing
    // to choose, and it is disabled.
    EXPECT_EQ(Spinner()->MaxValue(), 0);
    EXPECT_FALSE(Spinner()->isEnabled());
    EXPECT_EQ(Label("lblType")->text(), "42");
}

// Apply commits at once, and Cancel does not take it back. It only drops what was typed since, so
// the type stays -5 and not 99.
TEST_F(TemplateCommandsTest, ApplyThenCancelKeepsTheTemplate)
{
    Load(Write("one.bin", Templates(1), 1));
    WithDialog("btnAddTemplate", [](QWidget* d) {
        In<TCSpinEdit>(d, "sedType")->SetText("-5");
        Press(d, "btnOK");
        In<TCSpinEdit>(d, "sedType")->SetText("99"); // not written: Cancel
        Press(d, "btnCancel");
    });
    ASSERT_EQ(window.Lists.listTemplates.size(), 2u);
    EXPECT_EQ(window.Lists.listTemplates[1].Type, -5);
    EXPECT_EQ(Label("lblPopCount")->text(), "2");
    EXPECT_EQ(Spinner()->MaxValue(), 1);
    EXPECT_EQ(Spinner()->Text(), "1");
    EXPECT_TRUE(Spinner()->isEnabled());
    EXPECT_EQ(Label("lblType")->text(), "-5");

    // Cancel without Apply: nothing added, but the spinner goes to the last.
    Spinner()->SetValue(0);
    WithDialog("btnAddTemplate", [](QWidget* d) { Press(d, "btnCancel"); });
    EXPECT_EQ(window.Lists.listTemplates.size(), 2u);
    EXPECT_EQ(Spinner()->Text(), "1");
}

TEST_F(TemplateCommandsTest, EditRewritesFlagsAndKeepsHiddenNames)
{
    TMapLists d = Templates(2);
    // Any nonzero flag shows as a ticked box, but OK writes back plain 0 or 1, so the 5 is lost
    // even when the box is not touched.
    d.listTemplates[1].HasAppObject = 5;
    d.listTemplates[1].HasBaseObject = 1;
    Load(Write("t.bin", d, 1));
    Spinner()->SetValue(1);
    WithDialog("btnEditTemplate", [](QWidget* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Edit template");
        EXPECT_TRUE(In<QCheckBox>(dlg, "chbAppObject")->isChecked());
        EXPECT_EQ(In<QLineEdit>(dlg, "edAppObject")->text(), "A1");
        // Unticking clears the flag and leaves the stored name alone, so "B1" is still in the
        // record and on the main window's label.
        QTest::mouseClick(In(dlg, "chbBaseObject"), Qt::LeftButton); // clear it
        EXPECT_FALSE(In(dlg, "edBaseObject")->isEnabled());
        Press(dlg, "btnOK");
    });
    const TPopTemplate& t = window.Lists.listTemplates[1];
    EXPECT_EQ(t.HasAppObject, 1); // 5 comes back as 1
    EXPECT_EQ(t.HasBaseObject, 0);
    EXPECT_EQ(t.BaseObject, "B1"); // the old name stays in the record
    EXPECT_EQ(Label("lblBaseObj")->text(), "B1");

    // Reopened: box clear, edit empty; checking it with an empty edit stores "".
    WithDialog("btnEditTemplate", [](QWidget* dlg) {
        EXPECT_FALSE(In<QCheckBox>(dlg, "chbBaseObject")->isChecked());
        EXPECT_EQ(In<QLineEdit>(dlg, "edBaseObject")->text(), "");
        // With the box ticked the edit's text is what gets stored, even when empty, and this is
        // what finally overwrites "B1".
        QTest::mouseClick(In(dlg, "chbBaseObject"), Qt::LeftButton);
        Press(dlg, "btnOK");
    });
    EXPECT_EQ(window.Lists.listTemplates[1].HasBaseObject, 1);
    EXPECT_EQ(window.Lists.listTemplates[1].BaseObject, "");
}

// Keysites 3 and 7 both use template 1. The delete is refused, the message names the first of
// them, and the saved bytes prove that nothing was changed before the refusal.
TEST_F(TemplateCommandsTest, DeleteIsGuardedByKeysites)
{
    TMapLists d = Templates(3);
    for (int i = 0; i < 8; ++i)
        d.listKeysites.push_back({(i == 3 || i == 7) ? 1 : 0, 0, 0});
    Load(Write("t.bin", d, 1));
    Spinner()->SetValue(1);
    const auto before = Saved();
    Click("btnDeleteTemplate");
    EXPECT_EQ(messages, QStringList {"This template is used by keyplace number 3"});
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(Spinner()->Text(), "1");
}

TEST_F(TemplateCommandsTest, DeleteRenumbersKeysitesAndTheirLines)
{
    TMapLists d = Templates(5);
    // No keysite uses template 2, so the delete goes ahead. Indexes above 2 drop by one, 3 to 2
    // and 4 to 3, while 0 stays.
    d.listKeysites = {{0, 1, 1}, {3, 2, 2}, {4, 3, 3}};
    Load(Write("t.bin", d, 1));
    Spinner()->SetValue(2);
    Click("btnDeleteTemplate");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(window.Lists.listKeysites[0].Template, 0);
    EXPECT_EQ(window.Lists.listKeysites[1].Template, 2);
    EXPECT_EQ(window.Lists.listKeysites[2].Template, 3);
    EXPECT_EQ(Lines("lbKeysite")[1], "# 1  Template #  2 X=2.000 Z=2.000");
    EXPECT_EQ(Label("lblPopCount")->text(), "4");
    // The selection goes to the last template, index 3 of the remaining four. That is the old
    // template 4, whose type is 14.
    EXPECT_EQ(Spinner()->Text(), "3");
    EXPECT_EQ(Label("lblType")->text(), "14");
    // The other templates keep exactly their own objects.
    TMapLists expected = Templates(5);
    expected.listTemplates.erase(expected.listTemplates.begin() + 2);
    // Template 2 owns the objects at positions 1 and 2, after the single object of template 1.
    // With those two gone, every later run starts two places earlier, which the loop below
    // applies.
    expected.list3DObjects.erase(expected.list3DObjects.begin() + 1, expected.list3DObjects.begin() + 3);
    for (size_t i = 2; i < expected.listTemplates.size(); ++i)
        expected.listTemplates[i].FirstObject -= 2;
    expected.listKeysites = {{0, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    EXPECT_EQ(Saved(), ReadFileBytes(Write("expected.bin", expected, 1)));
}

// With nothing left the type label is emptied as well, so no value of the deleted template stays
// on show.
TEST_F(TemplateCommandsTest, DeleteTheOnlyTemplate)
{
    Load(Write("t.bin", Templates(1), 1));
    Click("btnDeleteTemplate");
    EXPECT_EQ(Label("lblPopCount")->text(), "0");
    EXPECT_EQ(Spinner()->Text(), "0");
    EXPECT_FALSE(Spinner()->isEnabled());
    EXPECT_EQ(Label("lblType")->text(), "");
    EXPECT_TRUE(window.Lists.listTemplates.empty());
}

TEST_F(TemplateCommandsTest, ObjectsOfARunInTheMiddle)
{
    // Template 2's run (2 objects) lies between templates 1 and 3.
    Load(Write("t.bin", Templates(4), 1));
    Show();
    // The runs start as position 0 for template 1, 1 and 2 for template 2, and 3 to 5 for template
    // 3. Adding to template 2 moves its run behind the others, so template 3 slides down to 1 and
    // template 2 begins at 4.
    Spinner()->SetValue(2);
    WithDialog("btnEditTemplate", [](QWidget* dlg) {
        ObjectDialog(dlg, "btnAddObject", std::array<QString, 4> {"new", "1.5", "2", "45"});
        EXPECT_EQ(In<TListBox>(dlg, "lb3DObjects")->Count(), 3);
        // The list line shows X rounded to a whole number, 1.5 as 2, but the record keeps 1.5, as
        // the saved bytes confirm below.
        EXPECT_EQ(In<TListBox>(dlg, "lb3DObjects")->Line(2), "# 2  X=2 Z=2 H= 45 Nm=new");
        SelectLine(dlg, 0);
        Press(dlg, "btnDeleteObject");
        // Deleting leaves no line selected, so another delete needs a new selection first.
        EXPECT_EQ(In<TListBox>(dlg, "lb3DObjects")->ItemIndex(), -1);
        Press(dlg, "btnCancel"); // object changes stay all the same
    });
    const auto& tpl = window.Lists.listTemplates;
    EXPECT_EQ(tpl[2].ObjectCount, 2);
    EXPECT_EQ(tpl[2].FirstObject, 4); // moved to the end
    EXPECT_EQ(tpl[3].FirstObject, 1);
    EXPECT_TRUE(RunInvariantHolds(window.Lists));
    EXPECT_EQ(Label("lblType")->text(), "12");
    EXPECT_EQ(Box("lb3DObjects")->Count(), 2); // the main window was not refreshed: old lines

    TMapLists expected = Templates(4);
    // Built on the original layout although the run has moved in memory: the file stores objects
    // template by template, so where a run lies does not show in the saved bytes.
    expected.list3DObjects[1] = expected.list3DObjects[2];            // obj21 moves to position 0
    expected.list3DObjects[2] = T3DObject {1.5f, 2, 45, "new"};
    EXPECT_EQ(Saved(), ReadFileBytes(Write("expected.bin", expected, 1)));
}

TEST_F(TemplateCommandsTest, ObjectDialogChecksNumbersAndKeepsBits)
{
    TMapLists d = Templates(2);
    // Values that a careless trip through text would alter. 0.1f has no short exact decimal, and
    // the 15 digits shown in the dialog are enough to read back the same float.
    d.list3DObjects[0] = {0.1f, -0.0f, 1e-5f, "keep"};
    Load(Write("t.bin", d, 1));
    Show();
    Spinner()->SetValue(1);
    WithDialog("btnEditTemplate", [this](QWidget* dlg) {
        SelectLine(dlg, 0);
        // Untouched OK keeps every bit, but -0 comes back as 0.
        auto watch = WhenModal([](QWidget* o) {
            EXPECT_EQ(o->windowTitle(), "Edit 3D object");
            EXPECT_EQ(In<QLineEdit>(o, "edX")->text(), "0.100000001490116");
            EXPECT_EQ(In<QLineEdit>(o, "edZ")->text(), "0");
            EXPECT_EQ(In<QLineEdit>(o, "edHeading")->text(), "9.99999974737875E-6");
            Press(o, "btnOK");
        });
        Press(dlg, "btnEditObject");
        EXPECT_TRUE(watch->Ran());
        // A valid X with an empty Z stores nothing, not even X.
        auto bad = WhenModal([this](QWidget* o) {
            // All fields must be checked before any is stored, or this 5 would reach the record
            // although Z is refused.
            In<QLineEdit>(o, "edX")->setText("5");
            In<QLineEdit>(o, "edZ")->setText("");
            In<QLineEdit>(o, "edName")->setText("changed");
            Press(o, "btnOK");
            EXPECT_EQ(messages, QStringList {"Bad parameter"});
            EXPECT_TRUE(o->isVisible());
            // Z is put right in the next line, so the second message can only come from the
            // heading: 1e39 is a valid number, but a float ends near 3.4e38.
            In<QLineEdit>(o, "edHeading")->setText("1e39"); // beyond a float
            In<QLineEdit>(o, "edZ")->setText("1");
            Press(o, "btnOK");
            EXPECT_EQ(messages.size(), 2);
            Press(o, "btnCancel");
        });
        SelectLine(dlg, 0);
        Press(dlg, "btnEditObject");
        Press(dlg, "btnOK");
    });
    const T3DObject& o = window.Lists.list3DObjects[0];
    EXPECT_EQ(o.X, 0.1f);
    // Tested by the sign bit, because -0.0f compares equal to 0.0f and a plain comparison would
    // pass either way.
    EXPECT_FALSE(std::signbit(o.Z));
    EXPECT_EQ(o.Heading, 1e-5f);
    EXPECT_EQ(o.Name, "keep");
}

// A negative count is taken as an empty run, so one added object gives a count of 1 and not -2.
// The new run starts at 1, behind the object "x" that the other template owns at position 0.
TEST_F(TemplateCommandsTest, NegativeObjectCountGetsANewRun)
{
    std::vector<char> bytes = MapBytes().i32(-2)
                                  .i32(-3).i32(1).i32(0).i32(0).i32(0)
                                  .i32(1).i32(2).i32(0).i32(0).i32(0).f32(1).f32(2).f32(3).name("x")
                                  .i32(0).i32(0).i32(0).bytes;
    Load(Write("neg.bin", bytes));
    ASSERT_TRUE(messages.isEmpty());
    WithDialog("btnEditTemplate", [](QWidget* dlg) {
        ObjectDialog(dlg, "btnAddObject", std::array<QString, 4> {"n", "0", "0", "0"});
        Press(dlg, "btnOK");
    });
    EXPECT_EQ(window.Lists.listTemplates[0].ObjectCount, 1);
    EXPECT_EQ(window.Lists.listTemplates[0].FirstObject, 1);
    EXPECT_TRUE(RunInvariantHolds(window.Lists));
}

// Objects laid out back to back in template order, as a reload gives them.
TMapLists Compacted(const TMapLists& d)
{
    TMapLists c = d;
    c.list3DObjects.clear();
    for (auto& t : c.listTemplates) {
        // The old start is kept because the next line overwrites it, and the copy still needs it
        // to find the objects in d.
        const int32_t first = t.FirstObject;
        t.FirstObject = Count(c.list3DObjects);
        // A count of zero or less copies nothing. For runs of 0, 1, 2 and 3 objects the new starts
        // are 0, 0, 1 and 3, whatever order the runs had before.
        for (int k = 0; k < t.ObjectCount; ++k)
            c.list3DObjects.push_back(d.list3DObjects[size_t(first + k)]);
    }
    return c;
}

TEST_F(TemplateCommandsTest, RandomCommandSequenceKeepsTheRunInvariant)
{
    Load(Write("t.bin", Templates(4), 1));
    Show();
    // The seed is fixed and the C++ standard defines this generator's output, so every run draws
    // the same numbers and a failing step can be repeated. An extra pick anywhere changes all the
    // steps after it.
    std::mt19937 rng(20261215);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // Gives each added or edited object a name of its own, so that objects swapped between runs
    // would show up in the final comparison.
    int names = 0;
    for (int step = 0; step < 120; ++step) {
        const int templates = Count(window.Lists.listTemplates);
        const int op = pick(10);
        // An empty document always takes this branch, which also keeps pick(templates) below from
        // dividing by zero.
        if (op == 0 || templates == 0) {
            WithDialog("btnAddTemplate", [&](QWidget* d) {
                // This press is Apply: it stores the template, so the object button works and
                // either closing button below leaves the template in place.
                Press(d, "btnOK");
                if (pick(2))
                    ObjectDialog(d, "btnAddObject", std::array<QString, 4> {QString("n%1").arg(names++), "1", "2", "3"});
                Press(d, pick(2) ? "btnOK" : "btnCancel");
            });
        } else if (op == 1) {
            Spinner()->SetValue(pick(templates));
            Click("btnDeleteTemplate");
        } else {
            Spinner()->SetValue(pick(templates));
            WithDialog("btnEditTemplate", [&](QWidget* d) {
                // Counts down to 0 inclusive, so a pick of 0 to 2 gives one to three object
                // changes in the same dialog.
                for (int k = pick(3); k >= 0; --k) {
                    const int lines = In<TListBox>(d, "lb3DObjects")->Count();
                    // The check for lines comes first, so pick(lines) is never called with 0. With
                    // lines present about a third of the changes delete, a sixth edit and half
                    // add; with none it is always an add.
                    if (lines > 0 && pick(3) == 0) {
                        SelectLine(d, pick(lines));
                        Press(d, "btnDeleteObject");
                    } else if (lines > 0 && pick(4) == 0) {
                        SelectLine(d, pick(lines));
                        ObjectDialog(d, "btnEditObject", std::array<QString, 4> {QString("e%1").arg(names++), "4", "5", "6"});
                    } else {
                        ObjectDialog(d, "btnAddObject", std::array<QString, 4> {QString("n%1").arg(names++), "1", "2", "3"});
                    }
                }
                // Object changes stay after Cancel too, so the runs have to be right whichever
                // button closes the dialog.
                Press(d, pick(2) ? "btnOK" : "btnCancel");
            });
        }
        ASSERT_TRUE(RunInvariantHolds(window.Lists)) << "after step " << step;
        ASSERT_EQ(Label("lblPopCount")->text().toInt(), Count(window.Lists.listTemplates)) << step;
    }
    // Saving then loading gives the same document with runs back to back.
    Recorder events;
    ASSERT_TRUE(SaveMap((dir / "r.bin").string(), window.Lists, 1, events));
    TMapLists reread;
    int32_t format = 0;
    ASSERT_EQ(LoadMap((dir / "r.bin").string(), reread, format, events), TLoadResult::Loaded);
    // Adding may have moved runs out of template order in memory, while a load lays them out in
    // order. The live document is therefore compacted before the two are compared.
    EXPECT_TRUE(SameDocument(reread, Compacted(window.Lists)));
}

} // namespace
