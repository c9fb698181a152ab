// Tab orders, Enter and Esc, the main window's shortcuts, and the names a
// screen reader announces for every control of every form.

#include "MainWindowFixture.h"
#include "ModalHelper.h"
#include "ui/dialogs/airbasePlacementEd.h"
#include "ui/dialogs/keysitePlacementEd.h"
#include "ui/dialogs/popTemplateEd.h"
#include "ui/dialogs/samPlacementEd.h"
#include "ui/dialogs/threeDObjectEd.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>

namespace {

using testgui::WhenModal;

// Keys go to the focused control only once its window is active. Offscreen, a
// modal dialog may be shown a moment before that, and a window is not made
// active again by itself once a modal window over it has closed.
bool Active(QWidget* window)
{
    // Activation is a request that takes effect while events are processed; the wait returns false
    // if it doesn't come in time, so callers have to check the result.
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// The names of the controls that Tab visits from the focused one, in order,
// until it comes back round.
QStringList TabCycle(QWidget* window, int steps)
{
    // The focused control is noted before Tab is pressed, so a full round that ends on its first
    // control again takes one step more than there are controls.
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        // With the focus lost the list ends early and the caller's comparison fails.
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        // A spin edit's inner line edit stands for the spin edit.
        if (!focus->objectName().startsWith("sed") && qobject_cast<QAbstractSpinBox*>(focus->parentWidget()))
            focus = focus->parentWidget();
        names << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    (void)window;
    return names;
}

// Every control a user reaches by keyboard, with what a screen reader says.
void ExpectEveryControlNamed(QWidget* form)
{
    // Searches the whole tree below the form, so controls inside group boxes are found as well.
    const auto controls = form->findChildren<QWidget*>();
    int checked = 0;
    for (QWidget* w : controls) {
        const bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<TListBox*>(w) || qobject_cast<TCSpinEdit*>(w)
            || qobject_cast<QAbstractButton*>(w);
        // Leaves out the line edit inside a spin edit, which the spin edit speaks for, and
        // children without an object name, such as the ones Qt creates for itself.
        if (!input || qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || w->objectName().isEmpty())
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        // Ends this function but not the calling test, which goes on with its next form.
        ASSERT_NE(a, nullptr) << w->objectName().toStdString();
        EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
            << form->objectName().toStdString() << "." << w->objectName().toStdString();
        ++checked;
    }
    // A form in which no control was found would otherwise pass without a single check.
    EXPECT_GT(checked, 0) << form->objectName().toStdString();
}

// Adds an active window to the main window fixture, since key presses depend on the focus.
class KeyboardTest : public MainWindowTest {
protected:
    void Show()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST_F(KeyboardTest, MainWindowTabOrder)
{
    Load(Write("t.bin", Templates(3), 1)); // spinner enabled, so Tab reaches it
    Show();
    Find("sedTemplateNumber")->setFocus();
    const QStringList order = {"sedTemplateNumber", "lb3DObjects", "btnAddTemplate", "btnEditTemplate",
                               "btnDeleteTemplate", "lbKeysite", "btnKeySiteAdd", "btnKeysiteEdit",
                               "btnKeysiteDelete", "lbAirbase", "btnAirfieldEdit", "btnAirfieldAdd",
                               "btnAirfieldDelete", "lbSAM", "btnSAMEdit", "btnSAMAdd", "btnSAMDelete",
                               "btnLoad", "btnSave", "btnChangeMode", "btnNew"};
    // 21 controls and one more step, which has to land on the template number again.
    EXPECT_EQ(TabCycle(&window, int(order.size()) + 1), order + QStringList {"sedTemplateNumber"});
}

TEST_F(KeyboardTest, ShortcutsRunTheFileCommands)
{
    Load(Write("t.bin", Templates(3), 1));
    Show();
    // Drops what loading may have recorded, so that the list holds just the prompts of the two
    // shortcuts.
    proposals.clear();
    // With no file to hand out, both prompts count as cancelled and the document stays as it is.
    nextFile.reset();
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(proposals, (QStringList {"open:", "save:" + window.FileName}));
    // Comes last because it empties the document, which the save proposal above still needed.
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Label("lblPopCount")->text(), "0");
    EXPECT_EQ(Find<QPushButton>("btnNew")->text(), "New"); // captions untouched
}

TEST_F(KeyboardTest, TemplateDialogTabOrderEnterAndEsc)
{
    Load(Write("t.bin", Templates(2), 1));
    QStringList order;
    // Runs inside the Click below, which returns after the dialog has closed; hence order is
    // declared outside and compared afterwards.
    auto watch = WhenModal([&](QWidget* d) {
        ASSERT_TRUE(Active(d));
        d->findChild<QWidget*>("sedType")->setFocus();
        // 13 controls, then the first one again.
        order = TabCycle(d, 14);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    Click("btnEditTemplate");
    ASSERT_TRUE(watch->Ran());
    EXPECT_EQ(order, (QStringList {"sedType", "chbAppObject", "chbBaseObject", "chbRouteObject", "edAppObject",
                                   "edBaseObject", "edRouteObject", "btnOK", "lb3DObjects", "btnAddObject",
                                   "btnEditObject", "btnDeleteObject", "btnCancel", "sedType"}));

    // Enter in an edit presses the default button: Apply in add mode, then OK.
    auto add = WhenModal([](QWidget* d) {
        ASSERT_TRUE(Active(d));
        auto* type = d->findChild<TCSpinEdit*>("sedType");
        type->setFocus();
        // The value goes in without pressing OK, so the record can hold 77 just through the two
        // Returns that follow.
        type->SetText("77");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Apply
        // Apply stores the new template but leaves the dialog open; the same key now means OK.
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // OK
    });
    Click("btnAddTemplate");
    ASSERT_TRUE(add->Ran());
    // Stops here if the template wasn't added, because the next line reads index 2.
    ASSERT_EQ(window.Lists.listTemplates.size(), 3u);
    EXPECT_EQ(window.Lists.listTemplates[2].Type, 77);
}

TEST_F(KeyboardTest, ObjectDialogTabOrderRunsBackwardsThroughTheNumbers)
{
    T3DObject object {1, 2, 3, "n"};
    QStringList order;
    auto watch = WhenModal([&](QWidget* d) {
        ASSERT_TRUE(Active(d));
        d->findChild<QWidget*>("edName")->setFocus();
        order = TabCycle(d, 7);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // Esc counts as a refusal, so the call returns false.
    EXPECT_FALSE(Edit3DObject(object, "Edit 3D object"));
    ASSERT_TRUE(watch->Ran());
    EXPECT_EQ(order, (QStringList {"edName", "edHeading", "edZ", "edX", "btnOK", "btnCancel", "edName"}));

    auto enter = WhenModal([](QWidget* d) {
        ASSERT_TRUE(Active(d));
        auto* x = d->findChild<QLineEdit*>("edX");
        x->setFocus();
        x->setText("8");
        // The keypad's Enter, a different key code from the Return used in the template dialog.
        QTest::keyClick(x, Qt::Key_Enter);
    });
    EXPECT_TRUE(Edit3DObject(object, "Edit 3D object"));
    EXPECT_EQ(object.X, 8.0f);
}

// Moves the focus with Tab until it rests on `name`; false when Tab never
// gets there.
bool TabTo(const char* name)
{
    // Inside a dialog the keys need that dialog to be active first; with no modal window up, the
    // focus is taken as it stands.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        EXPECT_TRUE(Active(modal));
    }
    // The limit ends the search when Tab can't reach the control. Twenty presses are enough for a
    // full round of the template dialog's 13 controls.
    for (int i = 0; i < 20; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return false;
        // A spin edit's inner line edit stands for the spin edit.
        const QWidget* control = qobject_cast<QAbstractSpinBox*>(focus->parentWidget()) ? focus->parentWidget() : focus;
        // Looks before pressing, so a control that already has the focus counts as reached and the
        // focus stays there.
        if (control->objectName() == name)
            return true;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return false;
}

// Clicks the line as a user would instead of setting the index. The row must be in view.
void SelectObjectLine(QWidget* dialog, int row)
{
    auto* box = dialog->findChild<TListBox*>("lb3DObjects");
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(box->model()->index(row, 0)).center());
}

// Types a valid number into every edit (so OK would change the record), then
// reaches Cancel with Tab and presses `key` on it.
void FillThenCancelWith(QWidget* dialog, Qt::Key key)
{
    // This also reaches the line edits inside spin edits. A 7 is valid as a name as well as a
    // number, so OK would accept the whole dialog.
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        edit->setText("7");
    // Must stop here on failure: the key would otherwise go to some other control and might press
    // OK.
    ASSERT_TRUE(TabTo("btnCancel"));
    QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_FALSE(dialog->isVisible());
}

// Puts the document back to a known map for each round and keeps the file it came from, so that a
// round can show byte for byte that nothing was changed.
class EnterKeyTest : public KeyboardTest {
protected:
    // Three templates (the last with two objects), two placements of each kind.
    void LoadMap()
    {
        TMapLists d = Templates(3);
        for (int i = 0; i < 2; ++i) {
            d.listKeysites.push_back({i, float(i), 1.5f});
            d.listAirbases.push_back({float(i), -2.0f, "AB" + std::to_string(i)});
            d.listSAMs.push_back({float(i), 3.0f});
        }
        // Kept on disk for the comparison with SavedBytes, which writes to another name and leaves
        // this file alone.
        original = Write("map.bin", d, 1);
        Load(original);
        Show();
    }
    // Saves the document as it stands now and reads the file back, so a change in any stored field
    // shows up as a difference.
    std::vector<char> SavedBytes()
    {
        Save(dir / "saved.bin");
        return ReadFileBytes(dir / "saved.bin");
    }
    // Focuses a main-window button and presses `key` on it.
    void PressWithKey(const char* button, Qt::Key key)
    {
        QWidget* b = Find(button);
        // A dialog closed in an earlier round may have left the window inactive, so it is
        // activated again before the focus is set.
        Show();
        b->setFocus(Qt::TabFocusReason);
        // A disabled button refuses the focus; without this check the key would go to a button
        // that can't react.
        ASSERT_EQ(QApplication::focusWidget(), b) << button;
        QTest::keyClick(b, key);
    }

    std::filesystem::path original;
};

TEST_F(EnterKeyTest, CancelReachedWithTabClosesEveryDialogWithoutAChange)
{
    struct Way {
        const char* dialog;
        const char* button;       // of the main window
        // Null when the main window's button opens the wanted dialog directly.
        const char* objectButton; // of the template dialog, for the object dialog
    };
    const Way ways[] = {
        {"template, edit", "btnEditTemplate", nullptr}, {"template, add", "btnAddTemplate", nullptr},
        {"3D object, edit", "btnEditTemplate", "btnEditObject"}, {"3D object, add", "btnEditTemplate", "btnAddObject"},
        {"keysite, edit", "btnKeysiteEdit", nullptr}, {"keysite, add", "btnKeySiteAdd", nullptr},
        {"airbase, edit", "btnAirfieldEdit", nullptr}, {"airbase, add", "btnAirfieldAdd", nullptr},
        {"SAM, edit", "btnSAMEdit", nullptr}, {"SAM, add", "btnSAMAdd", nullptr},
    };
    // Ten ways with three keys each. Return and Enter matter most, as a dialog's default button
    // could take them although Cancel has the focus.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(::testing::Message() << way.dialog << ", key " << key);
            LoadMap();
            // Template 2 is the one with two objects, which the object dialog needs.
            Spinner()->SetValue(2);
            // Editing a placement needs a chosen line, here the second of two.
            for (const char* box : {"lbKeysite", "lbAirbase", "lbSAM"})
                Box(box)->SetItemIndex(1);
            auto watch = WhenModal([&](QWidget* d) {
                if (!way.objectButton) {
                    FillThenCancelWith(d, key);
                    return;
                }
                // The object's Edit button works on the chosen line, so one is chosen first.
                SelectObjectLine(d, 1);
                // The inner watch is set up before the click, because that click blocks until the
                // object dialog has closed. Both dialogs are open in the meantime.
                auto inner = WhenModal([&](QWidget* objectDialog) { FillThenCancelWith(objectDialog, key); });
                QTest::mouseClick(d->findChild<QPushButton*>(way.objectButton), Qt::LeftButton);
                EXPECT_TRUE(inner->Ran());
                // The object dialog is gone by now; this closes the template dialog so that the
                // outer Click can return.
                QTest::keyClick(d, Qt::Key_Escape);
            });
            Click(way.button);
            ASSERT_TRUE(watch->Ran());
            EXPECT_EQ(window.Lists.listTemplates.size(), 3u);
            EXPECT_EQ(window.Lists.list3DObjects.size(), 3u);
            // The sizes above would miss an edited field. Had any 7 been stored, the saved bytes
            // would differ.
            EXPECT_EQ(SavedBytes(), ReadFileBytes(original));
        }
    }
}

TEST_F(EnterKeyTest, EnterOnAFocusedObjectButtonPressesThatButton)
{
    LoadMap();
    Spinner()->SetValue(2);
    QStringList opened;
    auto watch = WhenModal([&](QWidget* d) {
        // Typed but not applied: the record's type is 12 and would turn into 99 if Enter pressed
        // OK as well as the focused button.
        d->findChild<TCSpinEdit*>("sedType")->SetText("99"); // shows whether OK ran
        for (const char* button : {"btnAddObject", "btnEditObject"}) {
            // Chosen anew in each round, since the Edit button needs a line and the focus then
            // starts from the same place.
            SelectObjectLine(d, 0);
            auto inner = WhenModal([&](QWidget* objectDialog) {
                opened << objectDialog->windowTitle();
                QTest::keyClick(objectDialog, Qt::Key_Escape);
            });
            ASSERT_TRUE(TabTo(button));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_TRUE(inner->Ran()) << button;
        }
        SelectObjectLine(d, 0);
        ASSERT_TRUE(TabTo("btnDeleteObject"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->findChild<TListBox*>("lb3DObjects")->Count(), 1);
        // Deleting an object changes the document at once, without waiting for OK.
        EXPECT_EQ(window.Lists.listTemplates[2].ObjectCount, 1);
        EXPECT_EQ(window.Lists.listTemplates[2].Type, 12);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    Click("btnEditTemplate");
    ASSERT_TRUE(watch->Ran());
    EXPECT_EQ(opened, (QStringList {"Add 3D object", "Edit 3D object"}));
    // Esc drops the 99, while the deleted object stays deleted.
    EXPECT_EQ(window.Lists.listTemplates[2].Type, 12);
    EXPECT_EQ(window.Lists.list3DObjects.back().Name, "obj21"); // obj20 went
}

// The counterpart of the test above: a spin edit, a check box, an edit and a list leave Enter to
// the default button.
TEST_F(EnterKeyTest, EnterInAnyOtherControlOfTheTemplateDialogPressesOK)
{
    for (const char* control : {"sedType", "chbAppObject", "edBaseObject", "lb3DObjects"}) {
        SCOPED_TRACE(control);
        // A new map each time, because the round before has stored its 55.
        LoadMap();
        Spinner()->SetValue(2);
        auto watch = WhenModal([&](QWidget* d) {
            d->findChild<TCSpinEdit*>("sedType")->SetText("55");
            ASSERT_TRUE(TabTo(control));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(d->isVisible());
        });
        Click("btnEditTemplate");
        ASSERT_TRUE(watch->Ran());
        // 55 in the record proves that OK was pressed; a cancelled dialog would also have closed
        // but left 12.
        EXPECT_EQ(window.Lists.listTemplates[2].Type, 55);
        // The main window has to show the new type without a further click.
        EXPECT_EQ(Label("lblType")->text(), "55");
    }
}

TEST_F(EnterKeyTest, EnterOrSpaceOnAFocusedMainWindowButtonPressesIt)
{
    struct Press {
        const char* button;
        // Run after the key press, on the map as that button left it.
        std::function<void()> check;
    };
    const auto lines = [this](const char* box) { return Lines(box); };
    const Press presses[] = {
        {"btnKeysiteDelete", [&] { EXPECT_EQ(lines("lbKeysite"), QStringList {"# 0  Template #  0 X=0.000 Z=1.500"}); }},
        {"btnAirfieldDelete", [&] { EXPECT_EQ(lines("lbAirbase"), QStringList {"# 0  X=0.000 Z=-2.000 Name=AB0"}); }},
        {"btnSAMDelete", [&] { EXPECT_EQ(lines("lbSAM"), QStringList {"# 0  X=0.000 Z=3.000"}); }},
        {"btnDeleteTemplate", [&] { EXPECT_EQ(Label("lblPopCount")->text(), "2"); }},
        {"btnNew", [&] { EXPECT_EQ(Label("lblPopCount")->text(), "0"); }},
        {"btnChangeMode", [&] { EXPECT_EQ(window.RouteFormat, 0); }},
        {"btnLoad", [&] { EXPECT_EQ(proposals, QStringList {"open:"}); }},
        {"btnSave", [&] { EXPECT_EQ(proposals, QStringList {"save:" + window.FileName}); }},
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        for (const Press& press : presses) {
            SCOPED_TRACE(::testing::Message() << press.button << ", key " << key);
            LoadMap();
            Spinner()->SetValue(2);
            for (const char* box : {"lbKeysite", "lbAirbase", "lbSAM"})
                Box(box)->SetItemIndex(1);
            proposals.clear();
            // Load and Save then stop at their prompt, and the recorded proposal is all there is
            // to check.
            nextFile.reset();
            PressWithKey(press.button, key);
            press.check();
        }
    }

    // Add and Edit open their dialogs.
    const std::pair<const char*, const char*> opens[] = {
        {"btnAddTemplate", "Add template"}, {"btnEditTemplate", "Edit template"},
        {"btnKeySiteAdd", "Add keysite"},   {"btnKeysiteEdit", "Edit keysite"},
        {"btnAirfieldAdd", "Add airfield"}, {"btnAirfieldEdit", "Edit airfield"},
        {"btnSAMAdd", "Add SAM"},           {"btnSAMEdit", "Edit SAM"},
    };
    // One map serves all eight buttons, since each dialog is left with Esc and changes nothing.
    LoadMap();
    for (const char* box : {"lbKeysite", "lbAirbase", "lbSAM"})
        Box(box)->SetItemIndex(0);
    for (const auto& [button, title] : opens) {
        QString seen;
        auto watch = WhenModal([&](QWidget* d) {
            // Read while the dialog is up; the comparison waits until it has closed.
            seen = d->windowTitle();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        PressWithKey(button, Qt::Key_Return);
        // Tells a button that opened nothing from one that opened the wrong dialog.
        EXPECT_TRUE(watch->Ran()) << button;
        EXPECT_EQ(seen, title) << button;
    }
}

TEST_F(KeyboardTest, EveryControlOfEveryFormHasAName)
{
    ExpectEveryControlNamed(&window);
    // Asks the accessibility interface, so it gets the name a screen reader would be given,
    // wherever that name comes from.
    auto name = [this](const char* control) {
        return QAccessible::queryAccessibleInterface(Find(control))->text(QAccessible::Name);
    };
    EXPECT_EQ(name("lb3DObjects"), "3D Objects");
    EXPECT_EQ(name("sedTemplateNumber"), "Template number");
    EXPECT_EQ(name("lbKeysite"), "City/Keysite placement");
    EXPECT_EQ(name("btnLoad"), "Load");

    // The dialogs here are built but not shown, so their names have to be in place when the
    // constructor returns.
    TfrmPopTemplateEd templateDialog;
    ExpectEveryControlNamed(&templateDialog);
    // accessibleName is the property set on the widget itself, a stricter check than the
    // interface's text, which may fall back on other sources.
    EXPECT_EQ(templateDialog.findChild<QWidget*>("edAppObject")->accessibleName(), "Approximation object");
    EXPECT_EQ(templateDialog.findChild<QWidget*>("lb3DObjects")->accessibleName(), "Objects");
    Tfrm3DObjectEd objectDialog;
    ExpectEveryControlNamed(&objectDialog);
    EXPECT_EQ(objectDialog.findChild<QWidget*>("edX")->accessibleName(), "X");
    TfrmKeysitePlacementEd keysite;
    ExpectEveryControlNamed(&keysite);
    EXPECT_EQ(keysite.findChild<QWidget*>("sedTemplate")->accessibleName(), "Template");
    EXPECT_EQ(keysite.findChild<QWidget*>("edZ")->accessibleName(), "Z");
    TfrmSamPlacementEd sam;
    ExpectEveryControlNamed(&sam);
    TfrmAirbasePlacementEd airbase;
    ExpectEveryControlNamed(&airbase);
    EXPECT_EQ(airbase.findChild<QWidget*>("edObjectName")->accessibleName(), "Object");
}

} // namespace
