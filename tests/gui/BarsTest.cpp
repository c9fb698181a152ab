// The bars of the editor window: a map that New or Load replaced with
// unsaved changes, and a map that another program changed on disk.

#include "MainWindowFixture.h"

#include "ui/bars/TNoticeBar.h"
#include "ui/diskwatch/TDiskWatch.h"
#include "ui/guards/TEditorGuards.h"
#include "ui/shell/TMainShell.h"

#include <QPushButton>

namespace {

namespace fs = std::filesystem;

TMapLists WithSams()
{
    TMapLists d = Templates(2);
    d.listSAMs = {{1, 1}, {2, 2}, {3, 3}};
    return d;
}

class BarsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        a = Write("a.bin", WithSams(), 1);
        b = Write("b.bin", Templates(1), 1);
        shell.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    }
    void Open(const fs::path& path)
    {
        nextFile = QString::fromStdString(path.string());
        form.btnLoadClick();
    }
    void SaveTo(const fs::path& path)
    {
        nextFile = QString::fromStdString(path.string());
        form.btnSaveClick();
    }
    void DeleteSam()
    {
        form.findChild<TListBox*>("lbSAM")->SetItemIndex(0);
        form.btnSAMDeleteClick();
    }
    TNoticeBar* Bar(const char* name) { return shell.findChild<TNoticeBar*>(name); }
    void Press(TNoticeBar* bar, const char* button) { QTest::mouseClick(bar->findChild<QPushButton*>(button), Qt::LeftButton); }
    // Another program saves path by writing a new file and renaming it over.
    void SavedElsewhere(const fs::path& path, const TMapLists& doc)
    {
        Write("elsewhere.tmp", doc, 1);
        fs::rename(dir / "elsewhere.tmp", path);
    }

    bool home_ = qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir / "data").string()));
    TMainShell shell;
    TfrmMain& form = *shell.Form();
    fs::path a, b;
};

TEST_F(BarsTest, ReplacingUnsavedWorkShowsABarWhoseUndoBringsItBack)
{
    TNoticeBar* bar = Bar("barReplaced");
    ASSERT_NE(bar, nullptr);
    Open(a);
    Open(b); // nothing unsaved was replaced
    EXPECT_FALSE(bar->isVisible());
    form.Undo();
    DeleteSam();
    Open(b);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->Text(), "a.bin had unsaved changes when it was replaced. Undo brings it back.");
    Press(bar, "btnBarUndo");
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(Count(form.Lists.listSAMs), 2);
    EXPECT_TRUE(form.IsModified());

    // New as well; the bar goes with the next command.
    form.btnNewClick();
    EXPECT_TRUE(bar->isVisible());
    form.btnChangeModeClick();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(BarsTest, AMapChangedOnDiskShowsABarAndReloadIsOneUndoStep)
{
    TNoticeBar* bar = Bar("barChangedOnDisk");
    Open(a);
    DeleteSam();
    SavedElsewhere(a, Templates(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 3000));
    EXPECT_EQ(bar->Text(), "The map on disk was changed by another program: a.bin.");
    EXPECT_TRUE(bar->Detail().startsWith(QString::fromStdString(a.string()) + ": it was replaced by another file"))
        << bar->Detail().toStdString();

    // Save asks before it replaces that change.
    questionAnswer = false;
    SaveTo(a);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(messages.isEmpty());

    const size_t steps = form.History().DoneCount();
    Press(bar, "btnBarReload");
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(SameDocument(form.Lists, Templates(1)));
    EXPECT_EQ(form.History().DoneCount(), steps + 1);
    form.Undo(); // the map as it was in the window, nothing lost
    EXPECT_EQ(Count(form.Lists.listSAMs), 2);
    EXPECT_TRUE(form.IsModified());
}

TEST_F(BarsTest, TheEditorsOwnSavesShowNoBarAndKeepMineHidesIt)
{
    TNoticeBar* bar = Bar("barChangedOnDisk");
    Open(a);
    DeleteSam();
    SaveTo(a);
    SaveTo(a);
    form.btnChangeModeClick();
    SaveTo(a);
    QTest::qWait(500);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(questions.isEmpty());

    // Another program writes in place.
    std::vector<char> bytes = ReadFileBytes(a);
    bytes.push_back(0);
    WriteFileBytes(a, bytes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 3000));
    Press(bar, "btnBarKeep");
    EXPECT_FALSE(bar->isVisible());
    shell.Guards().Watch().Check(); // as on the window's activation
    QTest::qWait(400);
    EXPECT_FALSE(bar->isVisible()) << "kept: that state is not reported again";

    // A change after that is.
    bytes.push_back(0);
    WriteFileBytes(a, bytes);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 3000));
}

} // namespace
