// The map window as the main window owns it: actMap, the lists followed both
// ways, and a drag that edits a placement.

#include "MainWindowFixture.h"
#include "ui/map/MapCanvas.h"
#include "ui/map/frmMap.h"

#include <QAction>
#include <QCheckBox>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Drives the main window and its map together with mouse and key events and checks that each
// follows the other. LoadAndOpenMap loads a generated document, opens the map through its action
// and gives the canvas a fixed size; ViewAt then swaps the fitted view for a known one, and At
// turns map positions into pixels of that view. The tests act on a list or on the canvas, then
// look at the other side, the records, the history and the drawn colours. A point from At is good
// only until the view changes.
class MapMainWindowTest : public SettingsMainWindowTest {
protected:
    // Five templates; keysite i uses template i % 5; SAM i at (100 i, -50 i).
    void LoadAndOpenMap(int sams = 10)
    {
        TMapLists d = Templates(5);
        for (int i = 0; i < 10; ++i) {
            d.listKeysites.push_back({i % 5, float(1000 + 10 * i), 500.0f});
            d.listAirbases.push_back({float(-500 + 10 * i), -400.0f, "AB" + std::to_string(i)});
        }
        for (int i = 0; i < sams; ++i)
            d.listSAMs.push_back({float(100 * i), float(-50 * i)});
        Load(Write("m.bin", d, 1));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.MapAction()->trigger();
        ASSERT_NE(window.MapWindow(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.MapWindow()));
        // At 500 x 400 the middle of the canvas is pixel (250, 200), which the centring test
        // counts on. Events are processed so that the new size is in force before DocumentReplaced
        // fits the view to it.
        Canvas()->setFixedSize(500, 400);
        QCoreApplication::processEvents();
        window.MapWindow()->DocumentReplaced();
    }
    TMapCanvas* Canvas() { return window.MapWindow()->Canvas(); }
    void ViewAt(double cx, double cz, double scale)
    {
        Canvas()->View().CenterOn(cx, cz);
        Canvas()->View().SetScale(scale);
        Canvas()->update();
    }
    QPoint At(double x, double z) { return Canvas()->ToScreen(x, z).toPoint(); }
};

TEST_F(MapMainWindowTest, ActMapOpensAndClosesTheWindowAndIsRemembered)
{
    QAction* act = window.findChild<QAction*>("actMap");
    ASSERT_NE(act, nullptr);
    EXPECT_TRUE(act->isCheckable());
    EXPECT_EQ(act->shortcut(), QKeySequence("Ctrl+M"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::keySequence(&window, QKeySequence("Ctrl+M"));
    ASSERT_NE(window.MapWindow(), nullptr);
    EXPECT_TRUE(window.MapWindow()->isVisible());
    EXPECT_TRUE(act->isChecked());
    EXPECT_TRUE(QSettings().value("map/open").toBool());
    // Its close box unchecks the action.
    window.MapWindow()->close();
    EXPECT_FALSE(act->isChecked());
    EXPECT_FALSE(QSettings().value("map/open").toBool());
    act->trigger();
    EXPECT_TRUE(window.MapWindow()->isVisible());
    // Ctrl+M inside the map closes it too.
    QTest::keySequence(window.MapWindow(), QKeySequence("Ctrl+M"));
    EXPECT_FALSE(window.MapWindow()->isVisible());

    TfrmMain other;
    // The last close left the flag false, so it is set by hand before the second main window is
    // asked to restore its map.
    QSettings().setValue("map/open", true);
    other.RestoreMapWindow();
    ASSERT_NE(other.MapWindow(), nullptr);
    EXPECT_TRUE(other.MapWindow()->isVisible());
}

TEST_F(MapMainWindowTest, ClickOnAMarkSelectsItsLineAsAUserClickDoes)
{
    LoadAndOpenMap();
    // At 1 pixel a unit keysite 3, at (1030, 500), is 30 pixels right of the middle, with keysites
    // 2 and 4 only 10 pixels to either side of it.
    ViewAt(1000, 500, 1);
    // Keysite 3 uses template 3: its click shows that template.
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, At(1030, 500));
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), 3);
    EXPECT_EQ(Spinner()->Value(), 3);
    EXPECT_EQ(Label("lblType")->text(), "13");
    EXPECT_EQ(Box("lbSAM")->ItemIndex(), -1);

    ViewAt(0, 0, 0.5);
    // Half a pixel a unit puts SAM 4 200 pixels right of the middle and 100 below it, still on the
    // canvas.
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, At(400, -200));
    EXPECT_EQ(Box("lbSAM")->ItemIndex(), 4);
    EXPECT_EQ(Spinner()->Value(), 3) << "a SAM line has no click behaviour";
}

TEST_F(MapMainWindowTest, ClickedLineIsScrolledIntoView)
{
    LoadAndOpenMap(400);
    ViewAt(39900, -19950, 1);
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, At(39900, -19950));
    TListBox* sams = Box("lbSAM");
    ASSERT_EQ(sams->ItemIndex(), 399);
    // visualRect is in viewport coordinates, so containment means that the whole line shows, not
    // just an edge of it.
    EXPECT_TRUE(sams->viewport()->rect().contains(sams->visualRect(sams->model()->index(399, 0))));
}

TEST_F(MapMainWindowTest, SelectingALineHighlightsItsMarkAndCentresItWhenOutOfView)
{
    LoadAndOpenMap();
    ViewAt(0, 0, 1);
    TListBox* sams = Box("lbSAM");
    // SAM 1 at (100, -50) is in view: highlighted, view unchanged.
    QTest::mouseClick(sams->viewport(), Qt::LeftButton, {}, sams->visualRect(sams->model()->index(1, 0)).center());
    // The extra parentheses are needed: the preprocessor does not group by braces and would split
    // the macro argument at the comma.
    EXPECT_EQ(Canvas()->Selection(), (mapview::TPlacementRef {TPlacementKind::Sam, 1}));
    EXPECT_EQ(Canvas()->View().CenterX(), 0);
    // Keysite 9 at (1090, 500) is not: centred.
    TListBox* keysites = Box("lbKeysite");
    // At 1 pixel a unit the view reaches 250 units to either side of its centre, so X = 1090 is
    // well outside.
    QTest::mouseClick(keysites->viewport(), Qt::LeftButton, {},
                      keysites->visualRect(keysites->model()->index(9, 0)).center());
    EXPECT_EQ(Canvas()->Selection(), (mapview::TPlacementRef {TPlacementKind::Keysite, 9}));
    EXPECT_EQ(Canvas()->ToScreen(1090, 500), QPointF(250, 200));
    // A selection made by the program (Add selects the new line) counts too.
    sams->SetItemIndex(7);
    EXPECT_EQ(Canvas()->Selection(), (mapview::TPlacementRef {TPlacementKind::Sam, 7}));
}

TEST_F(MapMainWindowTest, DragOfTheChosenMarkSetsXAndZAndTheLineAndEscPutsItBack)
{
    LoadAndOpenMap();
    ViewAt(0, 0, 0.5); // 2 units a pixel
    const int far = QApplication::startDragDistance() + 30;
    // Up on the screen is a smaller pixel Y but a larger Z, so this drag raises X and Z alike by 2
    // * far.
    const QPoint from = At(300, -150), to = from + QPoint(far, -far);

    // Only a chosen mark moves: the click chooses it.
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, from);
    ASSERT_EQ(Box("lbSAM")->ItemIndex(), 3);
    // Counted after the click, so that the comparisons below measure the drags alone.
    const size_t steps = window.History().Count();
    // Esc first: nothing changes.
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Canvas(), from + QPoint(far / 2, 0));
    QTest::mouseMove(Canvas(), to);
    QTest::keyClick(Canvas(), Qt::Key_Escape);
    // The button is still down when Esc comes; the release that follows must not commit the
    // abandoned move.
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, to);
    EXPECT_EQ(window.Lists.listSAMs[3].X, 300.0f);
    EXPECT_EQ(window.Lists.listSAMs[3].Z, -150.0f);
    EXPECT_EQ(Lines("lbSAM")[3], "# 3  X=300.000 Z=-150.000");
    EXPECT_EQ(window.History().Count(), steps);

    QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Canvas(), from + QPoint(far / 2, 0));
    QTest::mouseMove(Canvas(), to);
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, to);
    // With a drag distance of 10, far is 40 and SAM 3 goes from (300, -150) to (380, -70). The
    // values are whole, so arg prints them without decimals and the pattern supplies the .000.
    const float x = 300.0f + 2 * far, z = -150.0f + 2 * far;
    EXPECT_EQ(window.Lists.listSAMs[3].X, x);
    EXPECT_EQ(window.Lists.listSAMs[3].Z, z);
    EXPECT_EQ(Lines("lbSAM")[3], QString("# 3  X=%1.000 Z=%2.000").arg(x).arg(z));
    EXPECT_EQ(Box("lbSAM")->ItemIndex(), 3);
    EXPECT_EQ(Canvas()->grab().toImage().pixelColor(At(x, z)), TMapCanvas::KindColour(TPlacementKind::Sam));
    EXPECT_NE(Canvas()->grab().toImage().pixelColor(from), TMapCanvas::KindColour(TPlacementKind::Sam));

    // One drag, one step: Undo puts record, line and mark back.
    EXPECT_EQ(window.History().Count(), steps + 1);
    window.Undo();
    EXPECT_EQ(window.Lists.listSAMs[3].X, 300.0f);
    EXPECT_EQ(window.Lists.listSAMs[3].Z, -150.0f);
    EXPECT_EQ(Lines("lbSAM")[3], "# 3  X=300.000 Z=-150.000");
    EXPECT_EQ(Canvas()->grab().toImage().pixelColor(from), TMapCanvas::KindColour(TPlacementKind::Sam));
}

TEST_F(MapMainWindowTest, EveryCommandShowsAtOnceAndLoadAndNewRefit)
{
    LoadAndOpenMap();
    ViewAt(0, 0, 1);
    TfrmMap* map = window.MapWindow();
    auto samsShown = [&] { return map->findChild<QCheckBox*>("chbShowSams")->text(); };
    EXPECT_EQ(samsShown(), "SA&Ms: 10");
    // Delete SAM 2 (at (200, -100)): its mark goes, the others are renumbered.
    Box("lbSAM")->SetItemIndex(2);
    Click("btnSAMDelete");
    EXPECT_EQ(samsShown(), "SA&Ms: 9");
    EXPECT_NE(Canvas()->grab().toImage().pixelColor(At(200, -100)), TMapCanvas::KindColour(TPlacementKind::Sam));
    // The mark that was SAM 3 must now answer as SAM 2: an index held from before the delete would
    // name the wrong record.
    EXPECT_EQ(Canvas()->PlacementAt(At(300, -150)), (mapview::TPlacementRef {TPlacementKind::Sam, 2}));
    EXPECT_EQ(Canvas()->View().Scale(), 1) << "a command keeps the view";
    window.Undo();
    EXPECT_EQ(samsShown(), "SA&Ms: 10");
    EXPECT_EQ(Canvas()->grab().toImage().pixelColor(At(200, -100)), TMapCanvas::KindColour(TPlacementKind::Sam));

    // New empties the map and fits; Undo of it brings the map back, fitted.
    Click("btnNew");
    EXPECT_EQ(samsShown(), "SA&Ms: 0");
    EXPECT_NE(Canvas()->View().Scale(), 1);
    window.Undo();
    EXPECT_EQ(samsShown(), "SA&Ms: 10");
    const mapview::TMapView& v = Canvas()->View();
    // The fitted view of this map: its bounding box's middle in the middle.
    EXPECT_DOUBLE_EQ(v.CenterX(), (-500.0 + 1090.0) / 2);
    EXPECT_DOUBLE_EQ(v.CenterZ(), (-450.0 + 500.0) / 2);
}

} // namespace
