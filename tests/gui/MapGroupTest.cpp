// Many placements chosen on the map of the main window: drags that move only
// what was chosen, the rectangle, Ctrl+click, Ctrl+A and Esc, and Delete,
// drag and Move by over all of them as one undo step each.

#include "MainWindowFixture.h"
#include "ModalHelper.h"
#include "ui/edit/EditCommands.h"
#include "ui/map/MapCanvas.h"
#include "ui/map/frmMap.h"

#include <QAction>
#include <QCheckBox>
#include <QSettings>
#include <QStandardPaths>

#include <bit>

namespace {

using testgui::Press;
using testgui::Type;
using testgui::WhenModal;

// Opens the map window over a document whose placements lie on known coordinates, with a fixed
// canvas size and view, so that tests can turn pixel distances into map units by hand.
class MapGroupTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        // Keysite i at (1000 + 10 i, 500), airbase i at (-500 + 10 i, -400),
        // SAM i at (100 i, -50 i); SAM 3's Z has a fraction no pixel shows.
        TMapLists d = Templates(5);
        for (int i = 0; i < 10; ++i) {
            d.listKeysites.push_back({i % 5, float(1000 + 10 * i), 500.0f});
            d.listAirbases.push_back({float(-500 + 10 * i), -400.0f, "AB" + std::to_string(i)});
            d.listSAMs.push_back({float(100 * i), float(-50 * i)});
        }
        d.listSAMs[3].Z = -150.37f;
        start = Write("start.bin", d, 1);
        Load(start);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.MapAction()->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Map()));
        // A fixed size keeps the arithmetic the same on every screen; the events are processed
        // next so that the resize has taken effect.
        Canvas()->setFixedSize(500, 400);
        QCoreApplication::processEvents();
        Map()->DocumentReplaced();
        // At this scale 500 by 400 pixels cover 2000 by 1600 units, X from -700 to 1300 and Z from
        // -800 to 800. It is set last, so that this is the view the tests start with.
        ViewAt(300, 0, 0.25); // 4 units a pixel: everything in view
        // Activation is asynchronous and may be ignored, so it is requested again at each poll
        // until it holds. Keys and shortcuts sent to the map depend on it.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            Map()->activateWindow();
            return Map()->isActiveWindow();
        }));
    }
    void TearDown() override
    {
        QSettings().clear();
        MainWindowTest::TearDown();
    }

    TfrmMap* Map() { return window.MapWindow(); }
    TMapCanvas* Canvas() { return Map()->Canvas(); }
    void ViewAt(double cx, double cz, double scale)
    {
        Canvas()->View().CenterOn(cx, cz);
        Canvas()->View().SetScale(scale);
        Canvas()->update();
    }
    // Rounds to a whole pixel, so a point can be off by up to half a pixel, or 2 units at the
    // starting scale.
    QPoint At(double x, double z) { return Canvas()->ToScreen(x, z).toPoint(); }
    // Moves in two steps, so that the canvas sees movement under way before the end point is
    // reached. The modifiers go with the press and the release only.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(Canvas(), Qt::LeftButton, mods, from);
        QTest::mouseMove(Canvas(), from + (to - from) / 2);
        QTest::mouseMove(Canvas(), to);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, mods, to);
    }
    void CtrlClick(double x, double z) { QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::ControlModifier, At(x, z)); }
    QString Status() { return Map()->findChild<QLabel*>("lblMapSelection")->text(); }
    // Saves the lists directly, without the window's Save button or its prompts, so the result can
    // be compared with start.bin byte for byte.
    std::vector<char> Bytes(const char* name)
    {
        Recorder events;
        EXPECT_TRUE(SaveMap((dir / name).string(), window.Lists, window.RouteFormat, events));
        return ReadFileBytes(dir / name);
    }

    std::filesystem::path start;
};

// Compares the representation and not the value: == would accept 0.0 for -0.0, while the bits
// differ.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST_F(MapGroupTest, ADragFromAMarkNotChosenPansAndChangesNothing)
{
    const size_t steps = window.History().Count();
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, At(100, -50)); // SAM 1 chosen
    Drag(At(300, -150.37), At(300, -150.37) + QPoint(60, 0));      // SAM 3 is not
    EXPECT_EQ(ReadFileBytes(start), Bytes("after.bin"));
    EXPECT_EQ(window.History().Count(), steps);
    // Dragging 60 pixels to the right at 4 units each moves the centre 240 units to the left, from
    // 300 to 60.
    EXPECT_DOUBLE_EQ(Canvas()->View().CenterX(), 60) << "the view moved instead";
    EXPECT_EQ(Canvas()->Selection(), (mapview::TPlacementRef {TPlacementKind::Sam, 1}));
}

TEST_F(MapGroupTest, AMoveStraightSidewaysKeepsZToTheBit)
{
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, At(300, -150.37));
    ASSERT_EQ(Box("lbSAM")->ItemIndex(), 3);
    const float z = window.Lists.listSAMs[3].Z;
    Drag(At(300, -150.37), At(300, -150.37) + QPoint(37, 0));
    // 300 + 37 * 4 = 448.
    EXPECT_EQ(window.Lists.listSAMs[3].X, 448.0f); // 37 pixels of 4 units
    // The fraction .37 falls between pixels. It would be lost if Z were recomputed from the
    // pointer position instead of moved by an offset of zero.
    EXPECT_EQ(Bits(window.Lists.listSAMs[3].Z), Bits(z));
    EXPECT_EQ(Lines("lbSAM")[3], "# 3  X=448.000 Z=-150.370");
    EXPECT_EQ(Box("lbSAM")->ItemIndex(), 3) << "one chosen: its line, as today";
    EXPECT_EQ(window.History().UndoName(), "Move SAM 3");
}

TEST_F(MapGroupTest, RectangleCtrlClickCtrlAAndEscChooseAndTheStatusLineCounts)
{
    // SAMs 0 to 3 lie in the rectangle from (-10, 10) to (310, -160).
    Drag(At(-10, 10), At(310, -160), Qt::ShiftModifier);
    mapview::TMapSelection expected;
    for (int i = 0; i < 4; ++i)
        expected.Add({TPlacementKind::Sam, i});
    EXPECT_TRUE(Canvas()->Selected() == expected);
    EXPECT_EQ(Status(), "4 selected: 4 SAMs");
    // The state after the Load already counts as one entry, so 1 means that no step was added.
    EXPECT_EQ(window.History().Count(), 1u) << "choosing changes nothing";

    CtrlClick(100, -50); // off again
    CtrlClick(1000, 500); // keysite 0 on
    // SAM 1 left and keysite 0 joined, so the total is still 4.
    EXPECT_EQ(Status(), "4 selected: 1 keysite, 3 SAMs");
    EXPECT_FALSE(Canvas()->Selected().Contains({TPlacementKind::Sam, 1}));
    // A second rectangle adds.
    Drag(At(-510, -390), At(-485, -410), Qt::ShiftModifier);
    // The second rectangle reaches from X -510 to -485 and so holds the airbases at -500 and -490,
    // but not the one at -480.
    EXPECT_EQ(Status(), "6 selected: 1 keysite, 2 airbases, 3 SAMs");

    QTest::keyClick(Canvas(), Qt::Key_Escape);
    EXPECT_TRUE(Canvas()->Selected().Empty());
    EXPECT_EQ(Status(), "");
    // Ctrl+A takes every placement of the kinds shown.
    Map()->findChild<QCheckBox*>("chbShowAirbases")->setChecked(false);
    QTest::keyClick(Canvas(), Qt::Key_A, Qt::ControlModifier);
    // The hidden airbases are left out of both the choice and the status text.
    EXPECT_EQ(Status(), "20 selected: 10 keysites, 10 SAMs");
    // Down to one by Ctrl+click: that one's line is selected, as a click does.
    QTest::keyClick(Canvas(), Qt::Key_Escape);
    CtrlClick(200, -100);
    EXPECT_EQ(Box("lbSAM")->ItemIndex(), 2);
}

TEST_F(MapGroupTest, DeleteOfManyIsOneStepAndUndoInTheMapBringsEveryByteBack)
{
    const std::vector<char> before = ReadFileBytes(start);
    // SAM i lies at (100 i, -50 i), so these three are SAMs 2, 5 and 7.
    for (double x : {200.0, 500.0, 700.0})
        CtrlClick(x, -x / 2);
    CtrlClick(1010, 500); // keysite 1
    ASSERT_EQ(Canvas()->Selected().Size(), 4u);
    QTest::keyClick(Canvas(), Qt::Key_Delete);
    EXPECT_EQ(window.History().UndoName(), "Delete 4 placements");
    ASSERT_EQ(Lines("lbSAM").size(), 7);
    // SAM 3 moves up to index 2, as only SAM 2 was deleted before it.
    EXPECT_EQ(Lines("lbSAM")[2], "# 2  X=300.000 Z=-150.370") << "renumbered";
    // The last one, SAM 9, has lost three predecessors and becomes 6.
    EXPECT_EQ(Lines("lbSAM")[6], "# 6  X=900.000 Z=-450.000");
    EXPECT_EQ(Lines("lbKeysite")[1], "# 1  Template #  2 X=1020.000 Z=500.000");
    EXPECT_EQ(Box("lbSAM")->ItemIndex(), -1);
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), -1);
    EXPECT_TRUE(Canvas()->Selected().Empty());
    // The loaded state and the one delete; four separate steps would give 5.
    EXPECT_EQ(window.History().Count(), 2u);

    // The map window answers the editor's Undo and Redo.
    QTest::keySequence(Canvas(), QKeySequence("Ctrl+Z"));
    // Equal bytes mean that each placement is back at its old index as well as with its old
    // values.
    EXPECT_EQ(Bytes("undone.bin"), before);
    EXPECT_EQ(Lines("lbSAM").size(), 10);
    QTest::keySequence(Canvas(), QKeySequence("Ctrl+Y"));
    EXPECT_EQ(Lines("lbSAM").size(), 7);
    QTest::keySequence(Canvas(), QKeySequence("Ctrl+Z"));
    // Undoing a second time checks that Redo left the step able to restore the same state.
    EXPECT_EQ(Bytes("again.bin"), before);
}

TEST_F(MapGroupTest, AGroupDragAndMoveByAreOneStepEach)
{
    Drag(At(-10, 10), At(210, -110), Qt::ShiftModifier); // SAMs 0, 1, 2
    ASSERT_EQ(Canvas()->Selected().Size(), 3u);
    // Dragging any of them moves all of them by the same rounded offset.
    Drag(At(100, -50), At(100, -50) + QPoint(10, -20));
    EXPECT_EQ(window.History().UndoName(), "Move 3 placements");
    for (int i = 0; i < 3; ++i) {
        // 10 pixels to the right add 40 to X. Screen Y grows downwards while Z grows upwards, so
        // 20 pixels up add 80 to Z: SAM 2 goes from (200, -100) to (240, -20).
        EXPECT_EQ(window.Lists.listSAMs[size_t(i)].X, float(100 * i + 40)) << i;
        EXPECT_EQ(window.Lists.listSAMs[size_t(i)].Z, float(-50 * i + 80)) << i;
    }
    EXPECT_EQ(window.Lists.listSAMs[3].X, 300.0f);
    EXPECT_EQ(Lines("lbSAM")[1], "# 1  X=140.000 Z=30.000");
    EXPECT_EQ(Canvas()->Selected().Size(), 3u) << "still chosen, to move again";

    // Move by: a bad number is refused and the dialog stays; then one step.
    int asked = 0;
    // The watcher must be in place before the action is triggered, because the modal dialog holds
    // up trigger() until it closes.
    auto watch = WhenModal([&](QWidget* d) {
        ++asked;
        Type(d, "edDX", "abc");
        Type(d, "edDZ", "-5");
        Press(d, "btnOK");
        // Still open after OK, since "abc" is not a number.
        EXPECT_TRUE(d->isVisible());
        Type(d, "edDX", "0.5");
        Press(d, "btnOK");
    });
    window.Commands().MoveByAction()->trigger();
    EXPECT_TRUE(watch->Ran());
    EXPECT_EQ(messages, QStringList {"Bad parameter"});
    EXPECT_EQ(window.History().UndoName(), "Move 3 placements");
    // The loaded state, the drag and the move; the refused input added nothing.
    EXPECT_EQ(window.History().Count(), 3u);
    // The drag left SAM 2 at (240, -20), and the dialog adds 0.5 and -5.
    EXPECT_EQ(window.Lists.listSAMs[2].X, 240.5f);
    EXPECT_EQ(window.Lists.listSAMs[2].Z, -25.0f);

    window.Undo();
    window.Undo();
    EXPECT_EQ(Bytes("undone.bin"), ReadFileBytes(start));
}

TEST_F(MapGroupTest, MoveByActsOnTheFocusedLineWhenTheMapIsNotActive)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }));
    // Focus tells the command which list to act on while the main window is the active one.
    Box("lbAirbase")->setFocus();
    Box("lbAirbase")->SetItemIndex(4);
    auto watch = WhenModal([&](QWidget* d) {
        // Exponent notation is accepted: airbase 4 starts at -500 + 40 = -460 and ends at 540.
        Type(d, "edDX", "1e3");
        Type(d, "edDZ", "0");
        Press(d, "btnOK");
    });
    window.Commands().MoveByAction()->trigger();
    EXPECT_TRUE(watch->Ran());
    EXPECT_EQ(window.History().UndoName(), "Move airbase 4");
    EXPECT_EQ(Lines("lbAirbase")[4], "# 4  X=540.000 Z=-400.000 Name=AB4");
    EXPECT_EQ(Box("lbAirbase")->ItemIndex(), 4);
}

} // namespace
