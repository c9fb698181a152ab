/*
 * Checks the main window from the outside: where its controls sit, and what they show after Load,
 * Save, New, a mode change, spinner input and list clicks. Most tests write a small document with
 * Templates, load it through the button and then read labels, lists and recorded messages.
 * Template i has type 10 + i, so the type label tells which template is on show. Tests that depend
 * on focus or on mouse positions show the window first and wait until it is exposed.
 */
#include "MainWindowFixture.h"

#include <QGroupBox>

namespace {

// One expected control. The geometry is relative to the parent widget, which is why lists in
// different group boxes can share the same rectangle. An empty caption is still checked, unlike
// nullptr.
struct Control {
    const char* name;
    const char* className;
    QRect geometry;
    const char* caption; // nullptr: none to check
};

// Every control of the main window where the form puts it.
const Control kMainControls[] = {
    {"GroupBox1", "QGroupBox", {8, 8, 705, 201}, "Population Templates"},
    {"GroupBox2", "QGroupBox", {8, 214, 705, 150}, "City/Keysite placement"},
    {"GroupBox3", "QGroupBox", {8, 368, 705, 145}, "Airbase/FARP/Carrier placement"},
    {"GroupBox4", "QGroupBox", {8, 520, 705, 145}, "SAM/AAA placement"},
    {"btnLoad", "QPushButton", {616, 672, 75, 25}, "Load"},
    {"btnSave", "QPushButton", {520, 672, 75, 25}, "Save"},
    {"btnChangeMode", "QPushButton", {88, 688, 17, 17}, "X"},
    {"btnNew", "QPushButton", {424, 672, 75, 25}, "New"},
    {"lblTAVA", "QLabel", {8, 688, 29, 13}, "TAVA"},
    {"lblMIRO", "QLabel", {48, 688, 29, 13}, "MIRO"},
    {"Label2", "QLabel", {14, 18, 85, 13}, "Template number:"},
    {"sedTemplateNumber", "TCSpinEdit", {105, 15, 49, 22}, nullptr},
    {"Label1", "QLabel", {167, 18, 31, 13}, "Count:"},
    {"lblPopCount", "QLabel", {203, 18, 29, 13}, "0000"},
    {"Label7", "QLabel", {39, 48, 27, 13}, "Type:"},
    {"Label3", "QLabel", {40, 68, 101, 13}, "Approximation object:"},
    {"lblAppObj", "QLabel", {152, 68, 170, 13}, ""},
    {"Label4", "QLabel", {40, 92, 59, 13}, "Base object:"},
    {"lblBaseObj", "QLabel", {152, 92, 170, 13}, ""},
    {"Label5", "QLabel", {40, 116, 64, 13}, "Route object:"},
    {"lblRouteObj", "QLabel", {152, 116, 170, 13}, ""},
    {"Label6", "QLabel", {320, 16, 56, 13}, "3D Objects:"},
    {"lb3DObjects", "TListBox", {320, 31, 369, 106}, nullptr},
    {"lblZoom", "QLabel", {16, 144, 673, 13}, ""},
    {"btnAddTemplate", "QPushButton", {440, 168, 75, 25}, "Add"},
    {"btnEditTemplate", "QPushButton", {524, 168, 75, 25}, "Edit"},
    {"btnDeleteTemplate", "QPushButton", {607, 168, 75, 25}, "Delete"},
    {"lbKeysite", "TListBox", {16, 16, 673, 89}, nullptr},
    {"btnKeySiteAdd", "QPushButton", {440, 114, 75, 25}, "Add"},
    {"btnKeysiteEdit", "QPushButton", {524, 114, 75, 25}, "Edit"},
    {"btnKeysiteDelete", "QPushButton", {607, 114, 75, 25}, "Delete"},
    {"lbAirbase", "TListBox", {16, 16, 673, 89}, nullptr},
    {"btnAirfieldEdit", "QPushButton", {524, 113, 75, 25}, "Edit"},
    {"btnAirfieldAdd", "QPushButton", {440, 113, 75, 25}, "Add"},
    {"btnAirfieldDelete", "QPushButton", {607, 113, 75, 25}, "Delete"},
    {"lbSAM", "TListBox", {16, 16, 673, 89}, nullptr},
    {"btnSAMEdit", "QPushButton", {524, 112, 75, 25}, "Edit"},
    {"btnSAMAdd", "QPushButton", {440, 112, 75, 25}, "Add"},
    {"btnSAMDelete", "QPushButton", {607, 112, 75, 25}, "Delete"},
};

// Reads the visible text of the three captioned widget kinds. Other kinds give a null string, so
// their table rows need nullptr as the caption.
QString Caption(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QPushButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    return {};
}

TEST_F(MainWindowTest, EveryControlByNameWherePlacedWithItsCaption)
{
    for (const Control& c : kMainControls) {
        QWidget* w = Find(c.name);
        // Stops here on a missing control, since the next lines dereference it.
        ASSERT_NE(w, nullptr) << c.name;
        // Compares the exact class, so a plain QListWidget in place of a TListBox would fail even
        // with the right name and place.
        EXPECT_STREQ(w->metaObject()->className(), c.className) << c.name;
        EXPECT_EQ(w->geometry(), c.geometry) << c.name;
        if (c.caption) {
            EXPECT_EQ(Caption(w), QString(c.caption)) << c.name;
        }
    }
    // The group boxes hold their own controls.
    EXPECT_EQ(Find("lbKeysite")->parent(), Find("GroupBox2"));
    EXPECT_EQ(Find("lbSAM")->parent(), Find("GroupBox4"));
    EXPECT_EQ(Find("sedTemplateNumber")->parent(), Find("GroupBox1"));
}

TEST_F(MainWindowTest, StartUpState)
{
    EXPECT_EQ(window.windowTitle(), "Tessera Editor");
    EXPECT_EQ(window.objectName(), "frmMain");
    // Format 1 is MIRO, the variant whose label is enabled below.
    EXPECT_EQ(window.RouteFormat, 1);
    EXPECT_TRUE(Label("lblMIRO")->isEnabled());
    EXPECT_FALSE(Label("lblTAVA")->isEnabled());
    // The caption from the form stands until a Load or New writes a real count, which has no
    // leading zeros.
    EXPECT_EQ(Label("lblPopCount")->text(), "0000");
    EXPECT_EQ(Label("lblType")->text(), "");
    EXPECT_EQ(Label("lblZoom")->text(), "");
    for (const char* box : {"lb3DObjects", "lbKeysite", "lbAirbase", "lbSAM"})
        EXPECT_EQ(Box(box)->Count(), 0) << box;
    EXPECT_FALSE(Spinner()->isEnabled());
    EXPECT_EQ(Spinner()->Text(), "0");
    EXPECT_TRUE(window.FileName.isEmpty());
}

TEST_F(MainWindowTest, LoadTavaWithThreeTemplates)
{
    Load(Write("t.bin", Templates(3), 0));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(proposals, QStringList {"open:"});
    EXPECT_EQ(Label("lblPopCount")->text(), "3");
    EXPECT_TRUE(Label("lblTAVA")->isEnabled());
    EXPECT_FALSE(Label("lblMIRO")->isEnabled());
    EXPECT_TRUE(Spinner()->isEnabled());
    // The highest template index, so the count 3 gives 2.
    EXPECT_EQ(Spinner()->MaxValue(), 2);
    EXPECT_EQ(Spinner()->Text(), "0");
    EXPECT_EQ(Label("lblType")->text(), "10");
    EXPECT_EQ(Label("lblAppObj")->text(), "A0");
    EXPECT_EQ(Label("lblRouteObj")->text(), ""); // TAVA holds no route names
    EXPECT_EQ(window.FileName, QString::fromStdString((dir / "t.bin").string()));
}

TEST_F(MainWindowTest, LoadOneTemplateAndNoTemplates)
{
    Load(Write("one.bin", Templates(1), 1));
    EXPECT_EQ(Label("lblPopCount")->text(), "1");
    EXPECT_EQ(Spinner()->Text(), "0");
    // With one template the only valid index is 0, so there is nothing to step to.
    EXPECT_FALSE(Spinner()->isEnabled());
    EXPECT_EQ(Label("lblType")->text(), "10");
    EXPECT_EQ(Label("lblBaseObj")->text(), "B0");

    Load(Write("none.bin", Templates(0), 1));
    EXPECT_EQ(Label("lblPopCount")->text(), "0");
    EXPECT_EQ(Spinner()->Text(), "-1"); // the maximum -1 bounds the value
    EXPECT_FALSE(Spinner()->isEnabled());
    EXPECT_EQ(Label("lblType")->text(), "");
    EXPECT_EQ(Label("lblAppObj")->text(), "");
    EXPECT_TRUE(Label("lblTAVA")->isEnabled()); // count 0 reads as TAVA

    // New keeps the -1, now with the maximum 0.
    Click("btnNew");
    // A maximum of 0 only bounds from above, and -1 is already below it, so the value is left
    // alone.
    EXPECT_EQ(Spinner()->Text(), "-1");
    EXPECT_EQ(Spinner()->MaxValue(), 0);
    EXPECT_FALSE(Spinner()->isEnabled());
}

TEST_F(MainWindowTest, CancelledOpenChangesNothing)
{
    Load(Write("t.bin", Templates(3), 1));
    const QString before = window.FileName;
    // An empty answer stands for Cancel in the file dialog; FileName, the labels and the lists
    // must all survive it.
    nextFile.reset();
    Click("btnLoad");
    EXPECT_EQ(window.FileName, before);
    EXPECT_EQ(Label("lblPopCount")->text(), "3");
    EXPECT_EQ(window.Lists.listTemplates.size(), 3u);
}

TEST_F(MainWindowTest, NewAfterStartAndAfterLoad)
{
    Click("btnNew");
    EXPECT_EQ(Label("lblPopCount")->text(), "0");
    EXPECT_EQ(Spinner()->Text(), "0");
    EXPECT_EQ(Spinner()->MaxValue(), 0);
    EXPECT_FALSE(Spinner()->isEnabled());

    // Puts something in each placement list, so that the empty boxes after New show that it
    // cleared them.
    TMapLists d = Templates(3);
    d.listKeysites = {{1, 2, 3}};
    d.listAirbases = {{1, 2, "x"}};
    d.listSAMs = {{1, 2}};
    const auto path = Write("t.bin", d, 0);
    Load(path);
    Click("btnNew");
    EXPECT_EQ(Label("lblPopCount")->text(), "0");
    for (const char* box : {"lb3DObjects", "lbKeysite", "lbAirbase", "lbSAM"})
        EXPECT_EQ(Box(box)->Count(), 0) << box;
    EXPECT_EQ(Spinner()->Text(), "0");
    EXPECT_FALSE(Spinner()->isEnabled());
    EXPECT_TRUE(Label("lblTAVA")->isEnabled()); // variant kept
    EXPECT_EQ(Label("lblType")->text(), "");

    // Save proposes the old name and writes the empty document.
    proposals.clear();
    // The proposals were cleared first because the Load above had already recorded an "open:"
    // entry.
    Save(path);
    EXPECT_EQ(proposals, QStringList {"save:" + QString::fromStdString(path.string())});
    // An empty document is 16 zero bytes in this variant. The file held three templates before, so
    // this also shows that the old content is replaced and not just overwritten at the start.
    EXPECT_EQ(ReadFileBytes(path), std::vector<char>(16, 0));
    EXPECT_EQ(messages, QStringList {"Done"});
}

TEST_F(MainWindowTest, SaveWritesTheVariantInForce)
{
    Load(Write("m.bin", MiroExample()));
    EXPECT_TRUE(Label("lblMIRO")->isEnabled());
    // The button switches the format between 1 and 0 without touching the loaded document.
    Click("btnChangeMode");
    EXPECT_EQ(window.RouteFormat, 0);
    EXPECT_TRUE(Label("lblTAVA")->isEnabled());
    EXPECT_FALSE(Label("lblMIRO")->isEnabled());
    Save(dir / "out.bin");
    // The same document, now in the TAVA layout, must match the reference bytes exactly.
    EXPECT_EQ(ReadFileBytes(dir / "out.bin"), TavaExample());
    EXPECT_EQ(messages, QStringList {"Done"});

    Click("btnChangeMode"); // twice restores MIRO
    EXPECT_TRUE(Label("lblMIRO")->isEnabled());
    EXPECT_FALSE(Label("lblTAVA")->isEnabled());
    Save(dir / "out.bin");
    // Matching the MIRO bytes again proves that neither the switch nor the TAVA save dropped
    // anything from the lists in memory, such as the route names that TAVA does not hold.
    EXPECT_EQ(ReadFileBytes(dir / "out.bin"), MiroExample());
}

TEST_F(MainWindowTest, FailedSaveSaysSoAndNeverDone)
{
    Load(Write("m.bin", MiroExample()));
    // A directory that already has the chosen name cannot be opened as a file, which makes the
    // save fail without relying on file permissions.
    std::filesystem::create_directory(dir / "folder.bin");
    Save(dir / "folder.bin"); // no file to open for writing
    EXPECT_EQ(messages, QStringList {"File cannot be opened/created"});
    messages.clear();
    // Here the parent directory does not exist, a second way for the open to fail with the same
    // message.
    Save(dir / "missing" / "x.bin");
    EXPECT_EQ(messages, QStringList {"File cannot be opened/created"});
    messages.clear();
    nextFile.reset(); // cancelled: nothing at all
    // A cancelled save must give neither the error nor "Done".
    Click("btnSave");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MainWindowTest, LoadFailuresKeepOrShowWhatWasRead)
{
    Load(Write("t.bin", Templates(3), 1));
    Load(dir / "missing.bin");
    // The text is compared exactly as the program words it.
    EXPECT_EQ(messages, QStringList {"File doesn't exists"});
    EXPECT_EQ(Label("lblPopCount")->text(), "3"); // unchanged document shown again
    EXPECT_EQ(Spinner()->Text(), "0");

    // A file cut inside template 2's objects shows the two complete templates.
    messages.clear();
    std::vector<char> bytes = ReadFileBytes(Write("full.bin", Templates(3), 1));
    // Removing 20 bytes from the end leaves templates 0 and 1 whole, so the count below is 2 and
    // not 3.
    bytes.resize(bytes.size() - 20);
    Load(Write("cut.bin", bytes));
    EXPECT_EQ(messages, QStringList {"Unexpected EOF"});
    EXPECT_EQ(Label("lblPopCount")->text(), "2");
    // Two templates remain, so there is still a choice to make.
    EXPECT_TRUE(Spinner()->isEnabled());
}

TEST_F(MainWindowTest, SpinnerShowsTemplatesByItsReadingRules)
{
    Load(Write("t.bin", Templates(3), 1));
    TCSpinEdit* s = Spinner();
    s->SetValue(2);
    EXPECT_EQ(Label("lblType")->text(), "12");
    // Template 2 owns two objects, at X 0.5 and 1.5. They are listed as 1 and 2, so halves round
    // away from zero, and the heading is padded to three places.
    EXPECT_EQ(Lines("lb3DObjects"), (QStringList {"# 0  X=1 Z=-2 H= 90 Nm=obj20", "# 1  X=2 Z=-2 H= 90 Nm=obj21"}));

    s->SetText("7"); // not below the count: the previous template stays
    // The text may stay above the maximum of 2 while it is being typed; it is pulled back only
    // when focus leaves the spinner.
    EXPECT_EQ(s->Text(), "7");
    EXPECT_EQ(Label("lblType")->text(), "12");

    s->SetText("");  // not a number: reads as 0 and shows template 0
    EXPECT_EQ(s->Text(), "0");
    EXPECT_EQ(Label("lblType")->text(), "10");
    // Template 0 owns no objects.
    EXPECT_EQ(Box("lb3DObjects")->Count(), 0);

    s->SetText("-2"); // negative: blanks the box
    EXPECT_EQ(Label("lblType")->text(), "");
    EXPECT_EQ(Label("lblAppObj")->text(), "");
}

TEST_F(MainWindowTest, LeavingTheSpinnerPullsATypedNumberIntoRange)
{
    Load(Write("t.bin", Templates(3), 1));
    window.show();
    // Focus events need a window that is really on screen, so the test waits for it before moving
    // the focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TCSpinEdit* s = Spinner();
    s->setFocus();
    s->SetText("9");
    // 9 is not below the count of 3, so template 0 stays on show for now.
    EXPECT_EQ(Label("lblType")->text(), "10");
    Find("btnNew")->setFocus(); // focus leaves the spinner
    // Leaving pulls 9 down to the maximum 2, and that change in turn shows template 2, hence type
    // 12.
    EXPECT_EQ(s->Text(), "2");
    EXPECT_EQ(Label("lblType")->text(), "12");
}

TEST_F(MainWindowTest, ZoomLineFollowsTheUsersSelection)
{
    Load(Write("t.bin", Templates(3), 1));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Spinner()->SetValue(2);
    TListBox* box = Box("lb3DObjects");
    // A real click at the centre of row 1, because the zoom line follows what the user selects.
    // The row's rectangle is valid only once the list has been laid out, hence the wait above.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(box->model()->index(1, 0)).center());
    EXPECT_EQ(Label("lblZoom")->text(), "# 1  X=2 Z=-2 H= 90 Nm=obj21");
    // A refill drops the selection but the zoom line stays until focus leaves.
    Spinner()->SetValue(1);
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(Label("lblZoom")->text(), "# 1  X=2 Z=-2 H= 90 Nm=obj21");
    // The box must hold the focus before it can lose it, so it is focused explicitly first.
    box->setFocus();
    Find("btnNew")->setFocus();
    EXPECT_EQ(Label("lblZoom")->text(), "");
}

// A label that read its text as HTML would lay out "<b>app</b>" as a bold
// "app", "<br>" as a second line and "&lt;" as "<"; drawn as stored, it takes
// the room of every character.
QSize PlainSize(const QLabel* shown, const QString& text)
{
    // The reference label shares the font, so any difference in size can only come from how the
    // text is interpreted.
    QLabel plain;
    plain.setFont(shown->font());
    plain.setTextFormat(Qt::PlainText);
    plain.setText(text);
    return plain.sizeHint();
}

TEST_F(MainWindowTest, NamesThatLookLikeMarkupAreDrawnAsStored)
{
    TMapLists d;
    // The last two values give the template one object, starting at index 0.
    d.listTemplates.push_back({1, 1, 1, 1, "<b>app</b>", "<br>base", "<i>&lt;route&gt;</i>", 0, 1});
    d.list3DObjects.push_back({1, 2, 3, "<b>obj</b>"});
    Load(Write("t.bin", d, 1));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const std::pair<const char*, QString> shown[] = {
        {"lblAppObj", "<b>app</b>"}, {"lblBaseObj", "<br>base"}, {"lblRouteObj", "<i>&lt;route&gt;</i>"}};
    for (const auto& [name, text] : shown) {
        QLabel* label = Label(name);
        EXPECT_EQ(label->text(), text) << name;
        // text() returns the stored string whether or not it is drawn as HTML, so the size hint is
        // what reveals the interpretation.
        EXPECT_EQ(label->sizeHint(), PlainSize(label, text)) << name;
    }
    TListBox* box = Box("lb3DObjects");
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(box->model()->index(0, 0)).center());
    // The zoom line repeats the list line, with the object's name still unchanged inside it.
    EXPECT_EQ(Label("lblZoom")->text(), "# 0  X=1 Z=2 H=  3 Nm=<b>obj</b>");
}

} // namespace
