/*
 * Drives a real main window through its editing commands and checks what the undo history does
 * with them: saved bytes, action texts, views, modified state, signals and keys. The fixture loads
 * one small map before each test, so the history already holds a step for that Load. A table of
 * commands is run through one routine that saves before the command, after it, after Undo and
 * after Redo, and compares the files. The remaining tests cover what those files cannot show.
 * Modal dialogs are handled by callbacks registered before the click that opens them.
 */
#include "MainWindowFixture.h"
#include "ModalHelper.h"

#include <QAction>
#include <QCheckBox>
#include <QShortcut>
#include <QSignalSpy>

#include <limits>

namespace {

using testgui::In;
using testgui::Press;
using testgui::Type;
using testgui::WhenModal;

// A map whose runs no longer lie in template order once an object was
// added, with keysites above, on and beyond the templates.
TMapLists Fixture()
{
    TMapLists d = Templates(4);
    // Each entry is template, X, Z. Templates 1 and 2 have no keysite and can be deleted, template
    // 0 is in use and its delete is refused, and 7 lies past the last index, 3.
    d.listKeysites = {{0, 1.5f, 2.5f}, {3, 3, 4}, {7, -1, 0.1f}};
    d.listAirbases = {{1, 2, "AF"}, {3, 4, "BASE"}};
    d.listSAMs = {{5, 6}, {7, 8}, {9, 10}, {11, 12}};
    return d;
}

class UndoTest : public MainWindowTest {
protected:
    // The body of a test is skipped when the ASSERT here fails, so tests can rely on the loaded
    // map and on an empty message list.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Load(Write("start.bin", Fixture(), 1));
        ASSERT_TRUE(messages.isEmpty());
    }

    // Takes the "Done" message off the list again, so repeated saves do not pile up there. Saving
    // adds no step, so calls can stand between a command and its Undo, but it does move the state
    // that counts as unmodified.
    std::vector<char> SaveBytes(const char* name)
    {
        Save(dir / name);
        EXPECT_EQ(messages.takeLast(), "Done");
        return ReadFileBytes(dir / name);
    }

    // Runs the dialog that clicking `button` opens with act.
    void WithDialog(const char* button, const std::function<void(QWidget*)>& act)
    {
        // Register first: the click opens a modal dialog, and act has to be waiting to operate it.
        // act must also close the dialog, which the callers do with a final btnOK or btnCancel.
        // Ran() catches a button that opened nothing.
        auto watch = WhenModal(act);
        Click(button);
        EXPECT_TRUE(watch->Ran()) << button;
    }
    void Select(const char* box, int row) { Box(box)->SetItemIndex(row); }
    // Qt marks the mnemonic letter in an action's text with '&', which would break comparison with
    // the plain wording.
    QString Plain(const QAction* a) { return a->text().remove('&'); }

    void AddObjectInDialog(QWidget* d, const char* name)
    {
        // A second watcher for the object dialog, which opens on top of d. It is registered before
        // btnAddObject is pressed for the same reason as in WithDialog.
        auto inner = WhenModal([&](QWidget* o) {
            Type(o, "edName", name);
            Type(o, "edX", "1");
            Type(o, "edZ", "2");
            Type(o, "edHeading", "3");
            Press(o, "btnOK");
        });
        Press(d, "btnAddObject");
        EXPECT_TRUE(inner->Ran());
    }
    // row counts within the list of the template being edited, not within the map's whole object
    // list.
    void DeleteObjectInDialog(QWidget* d, int row)
    {
        In<TListBox>(d, "lb3DObjects")->SetItemIndex(row);
        Press(d, "btnDeleteObject");
    }
};

// Declared ahead because the two types need each other: CommandCase::run takes an UndoTable, and
// UndoTable::Run reads the members of a CommandCase.
class UndoTable;

struct CommandCase {
    const char* name;
    std::function<void(UndoTable&)> run;
    // Compared after "Undo " and "Redo ". The number in it is the index the item has or had: the
    // map holds four SAMs, 0 to 3, so adding one gives "Add SAM 4".
    const char* step; // what the Undo action names
};

// The Save command before the command, after it, after Undo and after Redo.
class UndoTable : public UndoTest {
public:
    // For the commands of the table.
    using MainWindowTest::Click;
    using MainWindowTest::Load;
    using MainWindowTest::messages;
    using MainWindowTest::Spinner;
    using MainWindowTest::window;
    using MainWindowTest::Write;
    using UndoTest::AddObjectInDialog;
    using UndoTest::DeleteObjectInDialog;
    using UndoTest::Select;
    using UndoTest::WithDialog;

    // Comparing whole files covers whatever Save writes without naming fields. Selections, labels
    // and the spinner are not in them and are checked in the tests further down.
    void Run(const CommandCase& c)
    {
        SCOPED_TRACE(c.name);
        const std::vector<char> before = SaveBytes("before.bin");
        const size_t done = window.History().DoneCount();
        c.run(*this);
        // Fatal, because with no step or with two, the single Undo below would land on some other
        // state and the byte comparisons would mislead.
        ASSERT_EQ(window.History().DoneCount(), done + 1) << "one step per command";
        EXPECT_EQ(Plain(window.UndoAction()), QString("Undo ") + c.step);
        const std::vector<char> a = SaveBytes("a.bin");
        // Without a visible change, the comparisons after Undo and Redo would pass even if both
        // did nothing.
        ASSERT_NE(a, before);

        window.UndoAction()->trigger();
        EXPECT_EQ(Plain(window.RedoAction()), QString("Redo ") + c.step);
        const std::vector<char> b = SaveBytes("b.bin");
        EXPECT_EQ(b, before);

        window.RedoAction()->trigger();
        const std::vector<char> cbytes = SaveBytes("c.bin");
        EXPECT_EQ(cbytes, a);
    }
};

const CommandCase kCommands[] = {
    {"template Add: Apply, two objects, Cancel",
     [](UndoTable& t) {
         // The first btnOK creates the template and leaves the dialog open for objects; btnCancel
         // then only closes it. The template and both objects must come out as one step, or Run's
         // count fails.
         t.WithDialog("btnAddTemplate", [&](QWidget* d) {
             Type(d, "edAppObject", "ignored");
             Press(d, "btnOK"); // Apply
             t.AddObjectInDialog(d, "n0");
             t.AddObjectInDialog(d, "n1");
             Press(d, "btnCancel");
         });
     },
     "Add template 4"},
    {"template Edit: type, an object added and one deleted, OK",
     [](UndoTable& t) {
         t.Spinner()->SetValue(2);
         t.WithDialog("btnEditTemplate", [&](QWidget* d) {
             In<TCSpinEdit>(d, "sedType")->SetValue(99);
             t.AddObjectInDialog(d, "added");
             t.DeleteObjectInDialog(d, 0);
             Press(d, "btnOK");
         });
     },
     "Edit template 2"},
    {"template Edit: objects changed, then Cancel",
     [](UndoTable& t) {
         t.Spinner()->SetValue(1);
         // Object changes take effect at once in this dialog, so Cancel does not take the deletion
         // back and the session still has to give a step.
         t.WithDialog("btnEditTemplate", [&](QWidget* d) {
             t.DeleteObjectInDialog(d, 0);
             Press(d, "btnCancel");
         });
     },
     "Edit template 1"},
    {"template Delete renumbers keysites",
     [](UndoTable& t) {
         // No keysite uses template 1, so the delete goes through. Keysites with a higher number
         // move down by one, 3 to 2 and 7 to 6, and Undo has to restore those numbers too.
         t.Spinner()->SetValue(1);
         t.Click("btnDeleteTemplate");
     },
     "Delete template 1"},
    {"keysite Add",
     [](UndoTable& t) {
         t.WithDialog("btnKeySiteAdd", [](QWidget* d) {
             Type(d, "edX", "1");
             Type(d, "edZ", "2");
             Press(d, "btnOK");
         });
     },
     "Add keysite 3"},
    {"keysite Edit",
     [](UndoTable& t) {
         t.Select("lbKeysite", 1);
         t.WithDialog("btnKeysiteEdit", [](QWidget* d) {
             Type(d, "edZ", "-44");
             Press(d, "btnOK");
         });
     },
     "Edit keysite 1"},
    {"keysite Delete",
     [](UndoTable& t) {
         t.Select("lbKeysite", 0);
         t.Click("btnKeysiteDelete");
     },
     "Delete keysite 0"},
    {"airbase Add",
     [](UndoTable& t) {
         t.WithDialog("btnAirfieldAdd", [](QWidget* d) {
             Type(d, "edX", "1");
             Type(d, "edZ", "2");
             Type(d, "edObjectName", "new base");
             Press(d, "btnOK");
         });
     },
     "Add airbase 2"},
    {"airbase Edit",
     [](UndoTable& t) {
         t.Select("lbAirbase", 0);
         t.WithDialog("btnAirfieldEdit", [](QWidget* d) {
             Type(d, "edObjectName", "");
             Press(d, "btnOK");
         });
     },
     "Edit airbase 0"},
    {"airbase Delete",
     [](UndoTable& t) {
         t.Select("lbAirbase", 0);
         t.Click("btnAirfieldDelete");
     },
     "Delete airbase 0"},
    {"SAM Add",
     [](UndoTable& t) {
         t.WithDialog("btnSAMAdd", [](QWidget* d) {
             Type(d, "edX", "0.1");
             Type(d, "edZ", "2");
             Press(d, "btnOK");
         });
     },
     "Add SAM 4"},
    {"SAM Edit",
     [](UndoTable& t) {
         t.Select("lbSAM", 3);
         t.WithDialog("btnSAMEdit", [](QWidget* d) {
             Type(d, "edX", "1e3");
             Press(d, "btnOK");
         });
     },
     "Edit SAM 3"},
    {"SAM Delete in the middle",
     [](UndoTable& t) {
         t.Select("lbSAM", 1);
         t.Click("btnSAMDelete");
     },
     "Delete SAM 1"},
    {"SAM move", [](UndoTable& t) { EXPECT_TRUE(t.window.MovePlacement(TPlacementKind::Sam, 2, -3, 0.5f)); },
     "Move SAM 2"},
    {"variant switch", [](UndoTable& t) { t.Click("btnChangeMode"); }, "Switch to TAVA"},
    {"New", [](UndoTable& t) { t.Click("btnNew"); }, "New map"},
    {"Load of another map",
     [](UndoTable& t) {
         TMapLists other;
         other.listSAMs = {{1, 1}};
         // The step is named after the file name alone, without its directory.
         t.Load(t.Write("other.bin", other, 0));
     },
     "Load other.bin"},
    {"Load that stops at Unexpected EOF",
     [](UndoTable& t) {
         // The load breaks off with a message but has already replaced the document, so it counts
         // as a step and Undo must bring back the earlier map. The message is taken off to keep
         // the list clear for later cases.
         t.Load(t.Write("short.bin", MapBytes().i32(-1).i32(0).bytes));
         EXPECT_EQ(t.messages.takeLast(), "Unexpected EOF");
     },
     "Load short.bin"},
};

TEST_F(UndoTable, EveryCommandUndoesToTheBytesBeforeAndRedoesToTheBytesAfter)
{
    // A case leaves two steps, its command and the reload. With the Load of SetUp, 18 cases end at
    // 37, below the 100 steps that WalkModel.h keeps. At such a limit the count would stop growing
    // and Run's check for done + 1 would fail.
    for (const CommandCase& c : kCommands) {
        Run(c);
        // An ASSERT inside Run returns from Run only, so the loop has to stop itself before
        // running more cases on a broken state.
        if (HasFatalFailure())
            return;
        // Every case starts from the same loaded map.
        Load(dir / "start.bin");
    }
}

TEST_F(UndoTest, CommandsThatChangeNothingAddNoStep)
{
    const size_t done = window.History().DoneCount();
    WithDialog("btnSAMAdd", [](QWidget* d) { Press(d, "btnCancel"); });
    WithDialog("btnSAMAdd", [&](QWidget* d) {
        Type(d, "edX", "x");
        Type(d, "edZ", "1");
        Press(d, "btnOK"); // "Bad parameter", the dialog stays
        Press(d, "btnCancel");
    });
    Select("lbSAM", 0);
    // A step depends on whether the content changed, not on which button closed the dialog.
    WithDialog("btnSAMEdit", [](QWidget* d) { Press(d, "btnOK"); }); // confirmed, nothing changed
    WithDialog("btnAddTemplate", [](QWidget* d) { Press(d, "btnCancel"); });
    Spinner()->SetValue(0);
    WithDialog("btnEditTemplate", [](QWidget* d) { Press(d, "btnOK"); });
    // Acts on the template the spinner was set to above; the refusal leaves both document and
    // history as they were.
    Click("btnDeleteTemplate"); // keysite 0 uses template 0
    Load(dir / "missing.bin");
    Save(dir / "saved.bin");
    // The full list in order also proves that the cancelled dialogs and the unchanged OKs showed
    // no message.
    EXPECT_EQ(messages, QStringList({"Bad parameter", "This template is used by keyplace number 0",
                                     "File doesn't exists", "Done"}));
    EXPECT_EQ(window.History().DoneCount(), done);
    EXPECT_FALSE(window.IsModified());
}

TEST_F(UndoTest, ActionsNameTheStepAndAreDisabledWithNothingToDo)
{
    QAction* undo = window.UndoAction();
    QAction* redo = window.RedoAction();
    EXPECT_EQ(undo->objectName(), "actUndo");
    EXPECT_EQ(redo->objectName(), "actRedo");
    EXPECT_EQ(undo->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+Z")}));
    EXPECT_EQ(redo->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    EXPECT_EQ(undo->shortcutContext(), Qt::WindowShortcut);
    EXPECT_TRUE(undo->isEnabled()); // the Load of SetUp
    EXPECT_FALSE(redo->isEnabled());
    Select("lbSAM", 2);
    Click("btnSAMDelete");
    EXPECT_EQ(Plain(undo), "Undo Delete SAM 2");
    undo->trigger();
    // The first Undo takes back the SAM delete, this one the Load of SetUp, which empties the done
    // side of the history.
    undo->trigger();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(Plain(undo), "Undo");
    EXPECT_EQ(Plain(redo), "Redo Load start.bin");
    redo->trigger();
    redo->trigger();
    EXPECT_FALSE(redo->isEnabled());

    // Every key is bound once: no two actions, and no shortcut, share one.
    QList<QKeySequence> keys;
    // Qt treats a key sequence bound twice in the same context as ambiguous and triggers neither
    // action, so a duplicate would silently disable both.
    for (QAction* a : window.actions())
        keys += a->shortcuts();
    for (const QKeySequence& k : keys)
        EXPECT_EQ(keys.count(k), 1) << k.toString().toStdString();
    EXPECT_TRUE(window.findChildren<QShortcut*>().isEmpty());
}

TEST_F(UndoTest, ViewShowsTheConcernedLineOrTemplate)
{
    Select("lbSAM", 1);
    Click("btnSAMDelete");
    window.Undo();
    EXPECT_EQ(Lines("lbSAM").size(), 4);
    EXPECT_EQ(Lines("lbSAM")[1], "# 1  X=7.000 Z=8.000");
    EXPECT_EQ(Box("lbSAM")->ItemIndex(), 1);
    window.Redo();
    EXPECT_EQ(Lines("lbSAM"), QStringList({"# 0  X=5.000 Z=6.000", "# 1  X=9.000 Z=10.000", "# 2  X=11.000 Z=12.000"}));
    // The redone delete has removed the line, so there is nothing left to select.
    EXPECT_EQ(Box("lbSAM")->ItemIndex(), -1);

    // A template delete: the keysites come back with their numbers, the
    // spinner and the view on the template.
    Spinner()->SetValue(2);
    Click("btnDeleteTemplate");
    EXPECT_EQ(Lines("lbKeysite")[1], "# 1  Template #  2 X=3.000 Z=4.000");
    // Moves the spinner away, so that the 2 found after Undo must have been set by Undo.
    Spinner()->SetValue(0);
    window.Undo();
    EXPECT_EQ(Lines("lbKeysite")[1], "# 1  Template #  3 X=3.000 Z=4.000");
    EXPECT_EQ(Lines("lbKeysite")[2], "# 2  Template #  7 X=-1.000 Z=0.100");
    EXPECT_EQ(Spinner()->Text(), "2");
    // The highest index of four templates, one less than the count shown in lblPopCount.
    EXPECT_EQ(Spinner()->MaxValue(), 3);
    EXPECT_EQ(Label("lblType")->text(), "12");
    EXPECT_EQ(Label("lblPopCount")->text(), "4");
    EXPECT_EQ(Lines("lb3DObjects").size(), 2);

    // A placement edit: line rewritten and selected, the keysite click
    // handler not run (the template on show stays).
    Select("lbKeysite", 2);
    WithDialog("btnKeysiteEdit", [](QWidget* d) {
        Type(d, "edX", "100");
        Press(d, "btnOK");
    });
    // Clears the selection so that Undo has to set it again.
    Select("lbKeysite", -1);
    window.Undo();
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), 2);
    // The click handler would have asked for template 7, which the bounds 0 to 3 turn into 3.
    EXPECT_EQ(Spinner()->Text(), "2");

    // Undo of a Load shows the document it brought back as Load shows one.
    Load(Write("two.bin", Templates(2), 0));
    window.Undo();
    EXPECT_EQ(window.RouteFormat, 1);
    EXPECT_TRUE(Label("lblMIRO")->isEnabled());
    EXPECT_EQ(window.FileName, QString::fromStdString((dir / "start.bin").string()));
    EXPECT_EQ(Label("lblPopCount")->text(), "4");
    // Template 0, not the 2 that was on show before the Load: restoring a whole document starts
    // its views afresh.
    EXPECT_EQ(Spinner()->Text(), "0");
    EXPECT_TRUE(Spinner()->isEnabled());
    // Three of the four, since the SAM delete redone at the top of this test is still in effect.
    EXPECT_EQ(Lines("lbSAM").size(), 3);
}

TEST_F(UndoTest, ModifiedStateAndTitle)
{
    QSignalSpy modified(&window, &TfrmMain::ModifiedChanged);
    EXPECT_FALSE(window.IsModified());
    EXPECT_EQ(window.windowTitle(), "Tessera Editor");
    Click("btnChangeMode");
    EXPECT_TRUE(window.IsModified());
    EXPECT_TRUE(window.isWindowModified());
    // Qt replaces "[*]" with its modified marker when the window is flagged as modified;
    // windowTitle() returns the raw text with the placeholder.
    EXPECT_EQ(window.windowTitle(), "Tessera Editor[*]");
    window.Undo();
    EXPECT_FALSE(window.IsModified());
    EXPECT_EQ(window.windowTitle(), "Tessera Editor");
    window.Redo();
    Save(dir / "saved.bin");
    EXPECT_FALSE(window.IsModified());
    window.Undo();
    EXPECT_TRUE(window.IsModified()); // the saved state is the switched one
    window.Redo();
    EXPECT_FALSE(window.IsModified());
    // One signal per flip: switch (true), Undo (false), Redo (true), Save (false), Undo (true),
    // Redo (false).
    EXPECT_EQ(modified.count(), 6);

    // New leaves nothing unsaved; a Load that stopped short holds less than
    // its file, and so differs from it.
    Click("btnChangeMode");
    Click("btnNew");
    EXPECT_FALSE(window.IsModified());
    Click("btnChangeMode");
    Load(Write("short.bin", MapBytes().i32(2).bytes));
    EXPECT_TRUE(window.IsModified());
    window.Undo();
    // Back on the new map with its variant switched, a change that was never saved.
    EXPECT_TRUE(window.IsModified());
}

TEST_F(UndoTest, SignalsForTheMapWindow)
{
    QSignalSpy changed(&window, &TfrmMain::DocumentChanged);
    QSignalSpy replaced(&window, &TfrmMain::DocumentReplaced);
    Select("lbSAM", 0);
    Click("btnSAMDelete");
    Save(dir / "saved.bin");
    window.Undo();
    // The delete and its Undo; Save emits nothing.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(replaced.count(), 0);
    Click("btnNew");
    window.Undo();
    window.Redo();
    Load(dir / "missing.bin"); // changes nothing
    // New, its Undo and its Redo each emit both signals, taking changed from 2 to 5 and replaced
    // from 0 to 3.
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(replaced.count(), 3);
}

TEST_F(UndoTest, MovePlacementActsAsAConfirmedEdit)
{
    QSignalSpy changed(&window, &TfrmMain::DocumentChanged);
    // One past the last SAM, then a negative index, then a coordinate that is not finite: each is
    // refused without a signal.
    EXPECT_FALSE(window.MovePlacement(TPlacementKind::Sam, 4, 1, 1));
    EXPECT_FALSE(window.MovePlacement(TPlacementKind::Keysite, -1, 1, 1));
    EXPECT_FALSE(window.MovePlacement(TPlacementKind::Airbase, 0, std::numeric_limits<float>::infinity(), 1));
    EXPECT_EQ(changed.count(), 0);

    // Template 7 lies beyond the last template: a move keeps it.
    ASSERT_TRUE(window.MovePlacement(TPlacementKind::Keysite, 2, 0.1f, -2));
    EXPECT_EQ(window.Lists.listKeysites[2].Template, 7);
    EXPECT_EQ(window.Lists.listKeysites[2].X, 0.1f);
    EXPECT_EQ(Lines("lbKeysite")[2], "# 2  Template #  7 X=0.100 Z=-2.000");
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), 2);
    EXPECT_EQ(Plain(window.UndoAction()), "Undo Move keysite 2");
    ASSERT_TRUE(window.MovePlacement(TPlacementKind::Airbase, 1, 8, 9));
    EXPECT_EQ(Lines("lbAirbase")[1], "# 1  X=8.000 Z=9.000 Name=BASE");
    EXPECT_EQ(changed.count(), 2);
    window.Undo();
    // Only the airbase move is undone; the keysite move before it is a step of its own.
    EXPECT_EQ(window.Lists.listAirbases[1].X, 3.0f);
    EXPECT_EQ(Lines("lbAirbase")[1], "# 1  X=3.000 Z=4.000 Name=BASE");
}

TEST_F(UndoTest, KeysUndoAndRedoButLineEditsKeepTheirOwnCtrlZ)
{
    // Window shortcuts fire only in the active window, so key presses sent before activation would
    // be lost.
    const auto activate = [this] {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    };
    ASSERT_TRUE(activate());
    Select("lbSAM", 0);
    Click("btnSAMDelete");

    // With the focus on a list the keys run the actions.
    Box("lbSAM")->setFocus();
    QTest::keySequence(Box("lbSAM"), QKeySequence("Ctrl+Z"));
    // The count follows the keys: 3 after the delete, 4 after Undo, 3 after Redo, then the same
    // again with Ctrl+Y as the second Redo key.
    EXPECT_EQ(Count(window.Lists.listSAMs), 4);
    QTest::keySequence(Box("lbSAM"), QKeySequence("Ctrl+Shift+Z"));
    EXPECT_EQ(Count(window.Lists.listSAMs), 3);
    QTest::keySequence(Box("lbSAM"), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(Count(window.Lists.listSAMs), 4);
    QTest::keySequence(Box("lbSAM"), QKeySequence("Ctrl+Y"));
    EXPECT_EQ(Count(window.Lists.listSAMs), 3);
    const size_t done = window.History().DoneCount();

    // The spinner's text takes Ctrl+Z for itself.
    Spinner()->setFocus();
    QTest::keyClicks(Spinner(), "3");
    QTest::keySequence(Spinner(), QKeySequence("Ctrl+Z"));
    // Equal counts show that the key press did not reach the window's Undo action, although a step
    // was there to undo.
    EXPECT_EQ(window.History().DoneCount(), done);
    EXPECT_EQ(Count(window.Lists.listSAMs), 3);

    // So does an edit in a dialog; the main window's keys do not reach it.
    Select("lbSAM", 0);
    WithDialog("btnSAMEdit", [](QWidget* d) {
        QLineEdit* x = In<QLineEdit>(d, "edX");
        x->setFocus();
        // Puts the cursor at the end without selecting, so the typed 5 is appended. Row 0 is now
        // the SAM with X 7, since the first one was deleted, which gives "75".
        x->end(false);
        QTest::keyClicks(x, "5");
        EXPECT_EQ(x->text(), "75");
        QTest::keySequence(x, QKeySequence("Ctrl+Z"));
        EXPECT_EQ(x->text(), "7");
        QTest::keySequence(x, QKeySequence("Ctrl+Shift+Z"));
        EXPECT_EQ(x->text(), "75");
        Press(d, "btnCancel");
    });
    EXPECT_EQ(window.History().DoneCount(), done);
    EXPECT_EQ(Count(window.Lists.listSAMs), 3);

    // And the keys still work in the main window afterwards.
    ASSERT_TRUE(activate());
    Box("lbSAM")->setFocus();
    QTest::keySequence(Box("lbSAM"), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(Count(window.Lists.listSAMs), 4);
}

} // namespace
