/*
 * Tests what happens to unsaved changes when the main window closes, when the session ends and
 * when Quit is chosen, and how the shell window presents the form inside it. Both fixtures replace
 * the save question through the static hooks of PromptSeam, so no real dialog blocks a test, and
 * they count in a member how often it was asked. A test makes a change through the mode button,
 * sets the answer, triggers a close, and then compares the window's visibility, its modified state
 * and the count.
 */
#include "MainWindowFixture.h"
#include "ModalHelper.h"

#include "ui/edit/EditCommands.h"

#include <QStatusBar>
#include "ui/shell/TMainShell.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace {

using testgui::WhenModal;

class ClosingTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The lambda reads the member at the moment of the question, so a test can change the
        // answer between two closes without installing the hook again.
        platform::PromptSeam::SetSaveChoiceAnswer([this] {
            ++asked;
            return answer;
        });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void Change() { Click("btnChangeMode"); }

    platform::TSaveChoice answer = platform::TSaveChoice::Cancel;
    int asked = 0;
};

// Undo brings the document back to its unmodified state, so the close succeeds although a command
// ran and Cancel is the preset answer.
TEST_F(ClosingTest, UnchangedClosesWithoutAsking)
{
    Change();
    window.Undo(); // back at the state of the start
    EXPECT_TRUE(window.close());
    EXPECT_EQ(asked, 0);
}

// One window goes through all three rounds, so each round resets the count, the messages and the
// target file. The order matters: a Save leaves the document unmodified, and the two rounds before
// it end with it still modified.
TEST_F(ClosingTest, TheThreeAnswers)
{
    struct Case {
        platform::TSaveChoice answer;
        bool closes;
        bool saved;
    };
    const Case cases[] = {
        {platform::TSaveChoice::Cancel, false, false},
        {platform::TSaveChoice::Discard, true, false},
        {platform::TSaveChoice::Save, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        asked = 0;
        messages.clear();
        // Needed after the Discard round, whose successful close hid the window.
        window.show();
        Change();
        ASSERT_TRUE(window.IsModified());
        answer = c.answer;
        nextFile = QString::fromStdString((dir / "closing.bin").string());
        // Removes any earlier result, so that the file's existence after the close speaks for this
        // round alone.
        std::filesystem::remove(dir / "closing.bin");
        EXPECT_EQ(window.close(), c.closes);
        EXPECT_EQ(window.isVisible(), !c.closes);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(std::filesystem::exists(dir / "closing.bin"), c.saved);
        EXPECT_EQ(messages, c.saved ? QStringList({"Done"}) : QStringList());
        // Discard closes the window but does not clear the modified state; only Save does.
        EXPECT_EQ(window.IsModified(), !c.saved);
    }
}

TEST_F(ClosingTest, ASaveThatFailsOrIsCancelledKeepsTheWindowOpen)
{
    Change();
    answer = platform::TSaveChoice::Save;
    // The parent folder does not exist, so the file cannot be created. The failed save must refuse
    // the close, or the changes would be lost.
    nextFile = QString::fromStdString((dir / "no such folder" / "map.bin").string());
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(messages, QStringList({"File cannot be opened/created"}));
    EXPECT_TRUE(window.IsModified());

    nextFile.reset(); // the save dialog cancelled
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    // One question for each of the two closes: choosing Save once is not remembered after the save
    // came to nothing.
    EXPECT_EQ(asked, 2);
}

TEST_F(ClosingTest, LogOutAsksTheSameAndCanBeCancelled)
{
    EXPECT_TRUE(window.CommitData(true));
    EXPECT_EQ(asked, 0);
    Change();
    EXPECT_TRUE(window.CommitData(false)); // no right to ask: nothing to do
    answer = platform::TSaveChoice::Cancel;
    EXPECT_FALSE(window.CommitData(true));
    answer = platform::TSaveChoice::Discard;
    EXPECT_TRUE(window.CommitData(true));
    // Only the two calls with true made after the change asked; the unmodified call and the call
    // with false added nothing.
    EXPECT_EQ(asked, 2);
    // The answer holds for the close that ends the session.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(asked, 2);
}

TEST_F(ClosingTest, ThePromptItself)
{
    // Takes the canned answer away, so the close brings up the real message box.
    platform::PromptSeam::SetSaveChoiceAnswer(nullptr);
    Change();
    QString text;
    QStringList buttons;
    // The watcher has to be in place before the key is sent, because the modal box runs its own
    // event loop and the key call returns only once the box is closed.
    auto watch = WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        for (QAbstractButton* b : box->buttons())
            buttons << QString::number(box->standardButton(b));
        box->button(QMessageBox::Cancel)->click();
    });
    QTest::keySequence(&window, QKeySequence("Ctrl+Q"));
    EXPECT_TRUE(watch->Ran());
    EXPECT_EQ(text, "Save changes to the map before closing?");
    EXPECT_EQ(buttons.size(), 3);
    EXPECT_TRUE(window.isVisible());
}

// The shell is a member, so it is built before SetUp installs the hooks, and it is destroyed after
// TearDown has reset them.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::PromptSeam::SetMessageSink([](const QString&) {});
        platform::PromptSeam::SetSaveChoiceAnswer([this] {
            ++asked;
            return platform::TSaveChoice::Cancel;
        });
    }
    // The hooks are static and one captures this fixture, so they must not outlive it.
    void TearDown() override { platform::PromptSeam::Reset(); }

    QMenu* Menu(const char* name) { return shell.findChild<QMenu*>(name); }

    TMainShell shell;
    int asked = 0;
};

TEST_F(ShellTest, MenusHoldTheFormsOwnActions)
{
    TfrmMain* form = shell.Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shell.centralWidget(), form);
    QStringList titles;
    for (QAction* a : shell.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Help"}));
    // These compare pointers, not texts: the menu must hold the very action the form uses. Taking
    // value() gives null for a missing entry, which fails the check instead of reading out of
    // range.
    EXPECT_EQ(Menu("menuFile")->actions().value(0), form->NewAction());
    EXPECT_EQ(Menu("menuFile")->actions().value(1), form->LoadAction());
    EXPECT_EQ(Menu("menuFile")->actions().value(2), form->SaveAction());
    EXPECT_EQ(Menu("menuFile")->actions().value(4), form->QuitAction());
    QList<QAction*> edit;
    for (QAction* a : Menu("menuEdit")->actions())
        if (!a->isSeparator())
            edit << a;
    const TEditCommands& c = form->Commands();
    EXPECT_EQ(edit, QList<QAction*>({form->UndoAction(), form->RedoAction(), c.CutAction(), c.CopyAction(),
                                     c.PasteAction(), c.DuplicateAction(), c.DeleteAction(), c.CopyTemplateAction(),
                                     c.MoveByAction(), form->FindAction()}));
    for (QAction* a : edit)
        EXPECT_EQ(a->parent(), form) << "the form owns " << a->objectName().toStdString();
    EXPECT_EQ(Menu("menuView")->actions(), QList<QAction*>({form->MapAction()}));
    QStringList help;
    for (QAction* a : Menu("menuHelp")->actions())
        help << a->text();
    EXPECT_EQ(help, QStringList({"&Keyboard shortcuts", "&About Tessera Editor"}));
    EXPECT_EQ(form->LoadAction()->text(), QString::fromUtf8("&Load\u2026"));
    for (QAction* a : form->actions())
        EXPECT_TRUE(a->text().contains('&')) << a->objectName().toStdString();
}

TEST_F(ShellTest, FormKeepsItsSizeAndTheTitleShowsUnsavedChanges)
{
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    TfrmMain* form = shell.Form();
    // The expected size is 726 by 711.
    EXPECT_EQ(form->size(), QSize(734, 738) - QSize(8, 27));
    EXPECT_EQ(form->geometry().top(), shell.menuBar()->height());
    EXPECT_EQ(shell.windowTitle(), "Tessera Editor");

    form->findChild<QPushButton*>("btnChangeMode")->click();
    EXPECT_TRUE(shell.isWindowModified());
    // Qt keeps the [*] placeholder in windowTitle() and puts the star in its place only in the
    // title of the native window, hence the two different checks.
    EXPECT_EQ(shell.windowTitle(), "Tessera Editor[*]");
    EXPECT_EQ(shell.windowHandle()->title(), "Tessera Editor*");
    form->UndoAction()->trigger();
    EXPECT_FALSE(shell.isWindowModified());
    EXPECT_EQ(shell.windowHandle()->title(), "Tessera Editor");

    // The menu's Quit asks through the form; Cancel keeps the window.
    form->RedoAction()->trigger();
    // The redo above made the document modified again, so Quit has something to ask about.
    shell.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell));
    form->QuitAction()->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shell.isVisible());
    EXPECT_FALSE(shell.close());
    EXPECT_EQ(asked, 2);
}

TEST_F(ShellTest, TheStatusLineShowsTheFormsNotes)
{
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    QStatusBar* status = shell.findChild<QStatusBar*>("statusBar");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible()) << "there from the start: the window does not jump when a note comes";
    EXPECT_GE(status->geometry().top(), shell.Form()->geometry().bottom());
    emit shell.Form()->StatusMessage("2 pasted keysites name no template of this map");
    // Read straight after the signal with no event loop between, so the note must reach the status
    // bar synchronously.
    EXPECT_EQ(status->currentMessage(), "2 pasted keysites name no template of this map");
}

TEST_F(ShellTest, HelpTellsTheKeysAndTheVersion)
{
    // Every key of the form's actions is listed, the meanings in one column.
    const QString text = KeyboardHelpText();
    for (QAction* a : shell.Form()->actions())
        for (const QKeySequence& key : a->shortcuts()) {
            EXPECT_TRUE(text.contains(key.toString())) << key.toString().toStdString();
        }
    EXPECT_TRUE(text.contains("Shift+F3")) << "the find bar's keys";
    const QStringList lines = text.split('\n');
    // The position of the first meaning gives the width of the key column, against which the other
    // lines are measured.
    const qsizetype column = lines[0].indexOf("New");
    EXPECT_GT(column, 6);
    int aligned = 0;
    for (const QString& line : lines) {
        // A line counts as aligned when a blank stands just before the column and text starts
        // right at it; the size test keeps short lines from being indexed past their end.
        if (line.size() > column && line[column - 1] == ' ' && line[column] != ' ')
            ++aligned;
    }
    EXPECT_GE(aligned, 20) << text.toStdString();
    // The two keys take 20 characters and are padded to the column, so this also checks that Redo
    // starts there.
    EXPECT_TRUE(text.contains(QString("Ctrl+Shift+Z, Ctrl+Y").leftJustified(int(column)) + "Redo"));
    QString about;
    auto watch = WhenModal([&](QWidget* modal) {
        about = qobject_cast<QMessageBox*>(modal)->text();
        testgui::CloseModal(modal);
    });
    shell.ShowAbout();
    EXPECT_TRUE(watch->Ran());
    EXPECT_TRUE(about.contains("Tessera Editor 1.")) << about.toStdString();
    EXPECT_TRUE(about.contains("MIT licence"));
}

} // namespace
