// The find bar as a user drives it: Ctrl+F, typing, Enter and F3 (with
// Shift), Esc, and what each match brings on show.

#include "MainWindowFixture.h"
#include "ui/find/FindBar.h"
#include "ui/map/MapCanvas.h"
#include "ui/map/frmMap.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Template 0 "Harbour" with three objects, template 1 "Radar site" with one,
// template 2 "Depot" with none; a keysite on each template (in the order
// 2, 1, 0), two airbases and two SAMs.
TMapLists Fixture()
{
    TMapLists d;
    d.listTemplates = {{10, 1, 0, 0, "Harbour", "", "", 0, 3}, {11, 1, 0, 0, "Radar site", "", "", 3, 1},
                       {12, 1, 0, 0, "Depot", "", "", 4, 0}};
    d.list3DObjects = {{1, 2, 0, "crane"}, {3, 4, 90, "Harbour light"}, {5, 6, 0, "shed"}, {7, 8, 0, "dish"}};
    d.listKeysites = {{2, 100, 200}, {1, 300, 400}, {0, 500, 600}};
    d.listAirbases = {{700, 800, "Harbour field"}, {900, 1000, "North"}};
    d.listSAMs = {{1, 2}, {3, 4}};
    return d;
}

class FindBarTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        Load(Write("find.bin", Fixture(), 1));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        QSettings().clear();
        MainWindowTest::TearDown();
    }

    TFindBar* Bar() { return window.FindBar(); }
    QLineEdit* Edit() { return Find<QLineEdit>("edtFind"); }
    QString CountText() { return Label("lblFindCount")->text(); }
    void Open(QWidget* from = nullptr)
    {
        if (from)
            from->setFocus();
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : &window, QKeySequence("Ctrl+F"));
        ASSERT_TRUE(Bar()->isVisible());
        ASSERT_TRUE(Edit()->hasFocus());
    }
    void Type(const QString& text) { QTest::keyClicks(Edit(), text); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(QApplication::focusWidget(), key, mods); }
};

TEST_F(FindBarTest, MatchesComeInOrderOfTheKindsAndEnterAndF3WalkThemRound)
{
    Open();
    Type("harbour");
    // From the template on show (0): the template itself by its name.
    EXPECT_EQ(CountText(), "1 of 4");
    EXPECT_EQ(Spinner()->Text(), "0");
    EXPECT_EQ(Label("lblAppObj")->text(), "Harbour");
    EXPECT_EQ(Box("lb3DObjects")->ItemIndex(), -1);

    Key(Qt::Key_Return); // its object line by the object's name
    EXPECT_EQ(CountText(), "2 of 4");
    EXPECT_EQ(Box("lb3DObjects")->ItemIndex(), 1);
    Key(Qt::Key_Return); // keysite 2 by its template's name
    EXPECT_EQ(CountText(), "3 of 4");
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), 2);
    Key(Qt::Key_F3); // the airbase by its line
    EXPECT_EQ(CountText(), "4 of 4");
    EXPECT_EQ(Box("lbAirbase")->ItemIndex(), 0);
    Key(Qt::Key_Return); // round to the first
    EXPECT_EQ(CountText(), "1 of 4");
    Key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(CountText(), "4 of 4");
    Key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(CountText(), "3 of 4");
    EXPECT_TRUE(Edit()->hasFocus()) << "typing goes on in the bar";
    // The buttons do the same.
    Click("btnFindNext");
    EXPECT_EQ(CountText(), "4 of 4");
    Click("btnFindPrevious");
    EXPECT_EQ(CountText(), "3 of 4");
}

TEST_F(FindBarTest, APhraseIgnoresCaseAndRunsOfBlanks)
{
    Open();
    // The line reads "# 0  Template #  2 X=100.000 Z=200.000".
    Type("TEMPLATE  # 2 x");
    EXPECT_EQ(CountText(), "1 of 1");
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), 0);
    Edit()->clear();
    EXPECT_EQ(CountText(), "");
    Type("template   #     2");
    EXPECT_EQ(CountText(), "1 of 1");
}

TEST_F(FindBarTest, AFoundKeysiteBringsItsTemplateUpAndATemplateItsObjectLine)
{
    Open();
    Type("radar");
    EXPECT_EQ(CountText(), "1 of 2");
    EXPECT_EQ(Label("lblType")->text(), "11") << "template 1 as if its number were typed";
    EXPECT_EQ(Spinner()->Text(), "1");
    Key(Qt::Key_Return);
    EXPECT_EQ(CountText(), "2 of 2");
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), 1);
    EXPECT_EQ(Spinner()->Text(), "1");

    Edit()->selectAll();
    Type("depot");
    // At or after keysite 1: keysite 0 lies before, so round to template 2.
    EXPECT_EQ(CountText(), "1 of 2");
    EXPECT_EQ(Label("lblAppObj")->text(), "Depot");
    Key(Qt::Key_Return);
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), 0);
    EXPECT_EQ(Spinner()->Text(), "2") << "the keysite's click shows its template";

    Edit()->selectAll();
    Type("dish");
    EXPECT_EQ(CountText(), "1 of 1");
    EXPECT_EQ(Label("lblType")->text(), "11");
    EXPECT_EQ(Box("lb3DObjects")->ItemIndex(), 0);
    EXPECT_TRUE(Box("lb3DObjects")->viewport()->rect().contains(
        Box("lb3DObjects")->visualRect(Box("lb3DObjects")->model()->index(0, 0))));
}

TEST_F(FindBarTest, TheSearchStartsWhereTheUserStands)
{
    // SAM 1's line chosen: "x=" is on every placement line; the first at or
    // after SAM 1 is SAM 1 itself, and the next one wraps to keysite 0.
    Box("lbSAM")->SetItemIndex(1);
    Open(Box("lbSAM"));
    Type("x=");
    EXPECT_EQ(CountText(), "7 of 7");
    EXPECT_EQ(Box("lbSAM")->ItemIndex(), 1);
    Key(Qt::Key_F3);
    EXPECT_EQ(CountText(), "1 of 7");
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), 0);
}

TEST_F(FindBarTest, NoMatchKeepsTheSelectionAndEscClosesKeepingWhatWasFound)
{
    const QSize before = window.size();
    const QRect box4 = Find("GroupBox4")->geometry();
    Open();
    EXPECT_GT(window.height(), before.height()) << "the window grows by the bar";
    EXPECT_EQ(window.width(), before.width());
    EXPECT_EQ(Find("GroupBox4")->geometry(), box4) << "the form above keeps its places";
    EXPECT_GE(Bar()->geometry().top(), box4.bottom());
    Type("north");
    EXPECT_EQ(Box("lbAirbase")->ItemIndex(), 1);
    Type("zzz");
    EXPECT_EQ(CountText(), "No match");
    EXPECT_EQ(Box("lbAirbase")->ItemIndex(), 1);
    Edit()->setText(QString::fromUtf8("\u0416")); // no byte of the file's names
    EXPECT_EQ(CountText(), "No match");
    Edit()->setText("north");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_EQ(Box("lbAirbase")->ItemIndex(), 1);
    EXPECT_TRUE(Box("lbAirbase")->hasFocus()) << "Delete and Enter now act on the found line";
    EXPECT_EQ(window.size(), before);
    // F3 does nothing while the bar is closed.
    Key(Qt::Key_F3);
    EXPECT_EQ(Box("lbAirbase")->ItemIndex(), 1);
}

TEST_F(FindBarTest, TheCountFollowsChangesAndTheMapHighlightsEveryMatch)
{
    Open();
    Type("harbour");
    EXPECT_EQ(CountText(), "1 of 4");
    // The map opened while the bar is open shows the matches at once.
    window.MapAction()->trigger();
    TfrmMap* map = window.MapWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(map));
    // The map took the activation; the user comes back to the main window.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        window.activateWindow();
        return QApplication::activeWindow() == &window;
    }));
    Edit()->setFocus();
    const mapview::TMapSelection& lit = map->Canvas()->Highlights();
    EXPECT_EQ(lit.Size(), 2u);
    EXPECT_TRUE(lit.Contains({TPlacementKind::Keysite, 2}));
    EXPECT_TRUE(lit.Contains({TPlacementKind::Airbase, 0}));
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    EXPECT_EQ(CountText(), "3 of 4");
    EXPECT_EQ(map->Canvas()->View().CenterX(), 500) << "the current one in the middle";
    EXPECT_EQ(map->Canvas()->View().CenterZ(), 600);

    // A change: the count follows, the selection stays.
    Box("lbAirbase")->SetItemIndex(0);
    Click("btnAirfieldDelete");
    QCoreApplication::processEvents();
    EXPECT_EQ(CountText(), "3 matches");
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), 2);
    QTest::mouseClick(Edit(), Qt::LeftButton);
    Key(Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(map->Canvas()->Highlights().Empty());
}

} // namespace
