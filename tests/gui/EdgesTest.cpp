// The marker, the close question and the save questions tell the truth at
// the edges: maps that New and Load replaced, loads that stop short, saves
// over other files or over a file changed on disk, TAVA without routes.

#include "MainWindowFixture.h"
#include "ModalHelper.h"

#include "platform/qt/Application.h"
#include "ui/common/Lines.h"

#include <QApplication>
#include <QMessageBox>

#include <stdexcept>

namespace {

using testgui::Press;
using testgui::Type;
using testgui::WhenModal;

// Three templates with route objects (the last with two 3D objects), two
// keysites on template 0, four SAMs.
TMapLists Sample()
{
    TMapLists d = Templates(3);
    d.listKeysites = {{0, 1, 2}, {1, 3, 4}, {0, 5, 6}};
    d.listSAMs = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    return d;
}

class EdgesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        platform::PromptSeam::SetCloseAnswer([this](const QString& text, const QString& informative, bool canSave) {
            closeQuestions << text;
            closeDetails << informative;
            offeredSave = canSave;
            return closeAnswer;
        });
        a = Write("a.bin", Sample(), 1);
        b = Write("b.bin", Templates(2), 0);
        window.show();
    }

    void DeleteSam()
    {
        Box("lbSAM")->SetItemIndex(0);
        Click("btnSAMDelete");
    }
    bool Marked() const
    {
        EXPECT_EQ(window.windowTitle(), window.IsModified() ? "Tessera Editor[*]" : "Tessera Editor");
        return window.IsModified();
    }
    // Runs the dialog that clicking `button` opens with act.
    void WithDialog(const char* button, const std::function<void(QWidget*)>& act)
    {
        auto watch = WhenModal(act);
        Click(button);
        EXPECT_TRUE(watch->Ran()) << button;
    }

    std::filesystem::path a, b;
    QStringList closeQuestions, closeDetails;
    bool offeredSave = false;
    platform::TSaveChoice closeAnswer = platform::TSaveChoice::Cancel;
};

TEST_F(EdgesTest, TheMarkerFollowsEachDocumentsOwnFileThroughUndoAndRedo)
{
    Load(a);
    DeleteSam();
    Save(a); // its own file: no question
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(Marked());
    Load(b);
    EXPECT_FALSE(Marked());
    window.Undo(); // a as it was saved
    EXPECT_EQ(Count(window.Lists.listSAMs), 3);
    EXPECT_FALSE(Marked());
    window.Redo();
    EXPECT_FALSE(Marked());

    Click("btnChangeMode");
    EXPECT_TRUE(Marked());
    Click("btnNew");
    EXPECT_FALSE(Marked());
    window.Undo(); // b with its variant switched, never saved
    EXPECT_TRUE(Marked());
    window.Undo();
    EXPECT_FALSE(Marked());
    window.Undo(); // back in a, as saved
    EXPECT_FALSE(Marked());
    window.Undo(); // a before the delete, which its file no longer holds
    EXPECT_TRUE(Marked());
    EXPECT_EQ(Count(window.Lists.listSAMs), 4);
}

TEST_F(EdgesTest, ASaveMakesOtherDocumentsOfThatFileDifferFromIt)
{
    Load(a);
    Load(a); // a second document from the same file
    DeleteSam();
    Save(a);
    EXPECT_TRUE(questions.isEmpty());
    window.Undo();
    window.Undo(); // the first document: the file now holds one SAM less
    EXPECT_EQ(Count(window.Lists.listSAMs), 4);
    EXPECT_TRUE(Marked());
    Save(a); // the editor's own save changed the file: no question
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(messages.last(), "Done");
}

class ReplacedWorkTest : public EdgesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReplacedWorkTest, ClosingAsksAndCancelKeepsTheWindow)
{
    const bool byNew = GetParam();
    Load(a);
    DeleteSam();
    if (byNew)
        Click("btnNew");
    else
        Load(b);
    EXPECT_FALSE(Marked());
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(closeQuestions.size(), 1);
    EXPECT_EQ(closeQuestions[0], "Close and lose the unsaved changes of a replaced map?");
    EXPECT_TRUE(closeDetails[0].startsWith("a.bin had changes that were not saved")) << closeDetails[0].toStdString();
    EXPECT_FALSE(offeredSave);

    // Changes of its own as well: the usual question, which also says it.
    Click("btnChangeMode");
    EXPECT_FALSE(window.close());
    ASSERT_EQ(closeQuestions.size(), 2);
    EXPECT_EQ(closeQuestions[1], "Save changes to the map before closing?");
    EXPECT_TRUE(closeDetails[1].startsWith("a.bin also had changes")) << closeDetails[1].toStdString();
    EXPECT_TRUE(offeredSave);

    // Undo brings the work back; Discard then closes.
    window.Undo();
    window.Undo();
    EXPECT_EQ(Count(window.Lists.listSAMs), 3);
    EXPECT_TRUE(Marked());
    closeAnswer = platform::TSaveChoice::Discard;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(closeQuestions.size(), 3);
}

INSTANTIATE_TEST_SUITE_P(NewAndLoad, ReplacedWorkTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "New" : "Load"; });

TEST_F(EdgesTest, NoQuestionWhenNothingUnsavedWouldBeLost)
{
    Load(a);
    DeleteSam();
    window.Undo(); // the replaced document matches its file again
    Load(b);
    Click("btnNew");
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(closeQuestions.isEmpty());
}

TEST_F(EdgesTest, ALoadThatStopsShortIsMarkedChanged)
{
    std::vector<char> bytes = ReadFileBytes(a);
    bytes.resize(bytes.size() - 3);
    const auto cut = Write("cut.bin", bytes);
    Load(cut);
    EXPECT_EQ(messages, QStringList({"Unexpected EOF"}));
    EXPECT_EQ(Count(window.Lists.listSAMs), 3); // the fourth SAM was cut
    EXPECT_TRUE(Marked());
    // Its messages and flow stay: Save proposes the same file.
    nextFile.reset();
    Click("btnSave");
    EXPECT_EQ(proposals.last(), "save:" + QString::fromStdString(cut.string()));
}

TEST_F(EdgesTest, TemplateCancelShowsTheObjectsTheDocumentNowHolds)
{
    Load(a);
    Spinner()->SetValue(2);
    Box("lb3DObjects")->SetItemIndex(1);
    WithDialog("btnEditTemplate", [](QWidget* d) { Press(d, "btnCancel"); }); // no change
    EXPECT_EQ(Box("lb3DObjects")->ItemIndex(), 1) << "a Cancel that changed nothing refreshes nothing";

    WithDialog("btnEditTemplate", [](QWidget* d) {
        auto inner = WhenModal([](QWidget* o) {
            Type(o, "edName", "added");
            Type(o, "edX", "1");
            Type(o, "edZ", "2");
            Type(o, "edHeading", "3");
            Press(o, "btnOK");
        });
        Press(d, "btnAddObject");
        EXPECT_TRUE(inner->Ran());
        Press(d, "btnCancel");
    });
    const TPopTemplate& t = window.Lists.listTemplates[2];
    ASSERT_EQ(t.ObjectCount, 3);
    QStringList held;
    for (int k = 0; k < t.ObjectCount; ++k)
        held << QString::fromStdString(ObjectLine(k, window.Lists.list3DObjects[size_t(t.FirstObject + k)]));
    EXPECT_EQ(Lines("lb3DObjects"), held);
    EXPECT_TRUE(held.last().endsWith("Nm=added"));
}

TEST_F(EdgesTest, ASaveOverAnotherExistingMapAsksFirst)
{
    Load(a);
    const std::vector<char> before = ReadFileBytes(b);
    questionAnswer = false;
    Save(b);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], "\"" + QString::fromStdString(b.string()) + "\" already exists. Replace it?");
    EXPECT_EQ(ReadFileBytes(b), before) << "No saves nothing";
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(window.FileName, QString::fromStdString(a.string()));

    questionAnswer = true;
    Save(b);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(messages, QStringList({"Done"}));
    EXPECT_EQ(ReadFileBytes(b), ReadFileBytes(a));

    // Its own file now, and a name that does not exist yet: no question.
    Save(b);
    Save(dir / "new.bin");
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(EdgesTest, ASaveOverItsFileChangedByAnotherProgramAsksFirst)
{
    Load(a);
    DeleteSam();
    const auto other = ReadFileBytes(Write("a.bin", Templates(1), 0)); // another program's save
    questionAnswer = false;
    Save(a);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith("The map on disk was changed by another program")) << questions[0].toStdString();
    EXPECT_EQ(ReadFileBytes(a), other);
    EXPECT_TRUE(Marked());

    questionAnswer = true;
    Save(a);
    EXPECT_EQ(messages, QStringList({"Done"}));
    EXPECT_FALSE(Marked());
    Save(a); // after its own save the file is what it wrote: no question
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(EdgesTest, ATavaSaveSaysHowManyRouteNamesItDidNotWrite)
{
    Load(a);
    Save(dir / "miro.bin");
    EXPECT_EQ(informatives, QStringList({""}));
    Click("btnChangeMode");
    Save(dir / "tava.bin");
    EXPECT_EQ(messages, QStringList({"Done", "Done"}));
    EXPECT_TRUE(informatives[1].contains("the route names of 3 templates were not written")) << informatives[1].toStdString();
    // They stay in the window.
    EXPECT_EQ(window.Lists.listTemplates[0].RouteObject, "R0");
}

TEST_F(EdgesTest, MessagesSayWhatTheirFixedTextLeavesOut)
{
    Load(a);
    struct Case {
        const char* x;
        const char* z;
        const char* informative;
    };
    const Case cases[] = {
        {"abc", "1", "X: \"abc\" is not a number."},
        {"1", "", "Z is empty."},
        {"1", "1,5", "Z: \"1,5\" is not a number; the decimal separator here is \".\"."},
        {"1e39", "1", "X: \"1e39\" is beyond the range of a 32-bit float."},
    };
    for (const Case& c : cases) {
        informatives.clear();
        WithDialog("btnSAMAdd", [&](QWidget* d) {
            Type(d, "edX", c.x);
            Type(d, "edZ", c.z);
            Press(d, "btnOK");
            Press(d, "btnCancel");
        });
        EXPECT_EQ(informatives, QStringList({c.informative}));
    }
    EXPECT_EQ(messages.count("Bad parameter"), 4);

    messages.clear();
    informatives.clear();
    Spinner()->SetValue(0);
    Click("btnDeleteTemplate");
    EXPECT_EQ(messages, QStringList({"This template is used by keyplace number 0"}));
    EXPECT_EQ(informatives, QStringList({"Keysites that use template 0: 0, 2."}));

    informatives.clear();
    Save(dir / "no folder" / "x.bin");
    ASSERT_EQ(informatives.size(), 1);
    EXPECT_TRUE(informatives[0].contains("no folder/x.bin: No such file or directory")) << informatives[0].toStdString();
}

TEST_F(EdgesTest, MessageBoxesCarryTheApplicationsName)
{
    platform::PromptSeam::Reset();
    QString title, text, informative;
    int width = 0;
    auto watch = WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        informative = box->informativeText();
        width = box->width();
        box->accept();
    });
    platform::ShowMessage("Done", &window, "what else");
    EXPECT_TRUE(watch->Ran());
    EXPECT_EQ(title, QApplication::applicationName());
    EXPECT_EQ(text, "Done");
    EXPECT_EQ(informative, "what else");
    // Room for the title beside a window manager's buttons.
    EXPECT_GT(width, QFontMetrics(QApplication::font()).horizontalAdvance(title) + 100);
}

TEST(StartUp, AnExceptionShowsTheBoxAndTheProgramReturnsZero)
{
    QStringList messages;
    platform::PromptSeam::SetMessageSink([&](const QString& text) { messages << text; });
    EXPECT_EQ(platform::RunGuarded([]() -> int { throw std::runtime_error("no display"); }), 0);
    EXPECT_EQ(platform::RunGuarded([] { return 7; }), 7);
    EXPECT_EQ(messages, QStringList({"no display"}));
    platform::PromptSeam::Reset();
}

} // namespace
