/*
 * Drives the keysite, airbase and SAM lists of the main window with real mouse clicks, then
 * compares the lines in the boxes and the records in window.Lists with what is expected. Maps
 * reach the window by being written to a file and loaded from it. A test that adds or edits first
 * arms a watcher holding FillAndOk or Cancel and clicks the button after that, because by the time
 * the click returns the dialog has already been answered.
 */
#include "MainWindowFixture.h"
#include "ModalHelper.h"

namespace {

using testgui::MaybeWhenModal;
using testgui::WhenModal;

// Fills the open placement dialog and presses its OK button.
auto FillAndOk(QString x, QString z, std::optional<QString> extra = {})
{
    // Captures by copy, since the handler runs later, when the parameters of FillAndOk are gone.
    return [=](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("edX")->setText(x);
        dialog->findChild<QLineEdit*>("edZ")->setText(z);
        if (extra) {
            // The one extra value serves two dialogs: a template number where sedTemplate exists,
            // a name where edObjectName exists. An empty string still counts as given and clears
            // the name, while no value leaves both fields alone.
            if (auto* spin = dialog->findChild<TCSpinEdit*>("sedTemplate"))
                spin->SetText(*extra);
            if (auto* name = dialog->findChild<QLineEdit*>("edObjectName"))
                name->setText(*extra);
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    };
}

void Cancel(QWidget* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>("btnCancel"), Qt::LeftButton); }

class PlacementListsTest : public MainWindowTest {
protected:
    // Clicks the middle of the row in viewport coordinates, so the click handler runs as it would
    // for a user. The row must be laid out and visible, so tests show the window first.
    void Select(const char* box, int row)
    {
        TListBox* b = Box(box);
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, b->visualRect(b->model()->index(row, 0)).center());
    }
    void LoadPlacements()
    {
        TMapLists d = Templates(5);
        for (int i = 0; i < 10; ++i) {
            // Templates repeat after five, so keysite 7 uses template 7 % 5 = 2.
            d.listKeysites.push_back({i % 5, float(i), 0.5f});
            d.listAirbases.push_back({float(i), -1.0f, "AB" + std::to_string(i)});
            // Small enough to print as 0.000 with three decimals.
            d.listSAMs.push_back({float(i), 1e-4f});
        }
        Load(Write("p.bin", d, 1));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST_F(PlacementListsTest, LoadFillsEveryBoxWithItsLinesAndNoSelection)
{
    LoadPlacements();
    EXPECT_EQ(Box("lbKeysite")->Count(), 10);
    // Line numbers are padded to two places and template numbers to three, which gives "# 7" and
    // "#  2".
    EXPECT_EQ(Lines("lbKeysite")[7], "# 7  Template #  2 X=7.000 Z=0.500");
    EXPECT_EQ(Lines("lbAirbase")[9], "# 9  X=9.000 Z=-1.000 Name=AB9");
    EXPECT_EQ(Lines("lbSAM")[3], "# 3  X=3.000 Z=0.000");
    for (const char* box : {"lbKeysite", "lbAirbase", "lbSAM"})
        EXPECT_EQ(Box(box)->ItemIndex(), -1) << box;
}

TEST_F(PlacementListsTest, EditAndDeleteWithoutSelectionDoNothing)
{
    for (const char* button : {"btnKeysiteEdit", "btnKeysiteDelete", "btnAirfieldEdit", "btnAirfieldDelete",
                               "btnSAMEdit", "btnSAMDelete"}) {
        // No map is loaded here, so no row can be selected. Cancel stands ready to close a dialog
        // that opens against expectation.
        auto watch = MaybeWhenModal(Cancel, 200);
        Click(button);
        EXPECT_FALSE(watch->Ran()) << button << " opened a dialog";
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PlacementListsTest, AddToEmptyListsSelectsTheNewLine)
{
    Load(Write("t.bin", Templates(5), 1));
    // Differs from the template 3 added below, so the later check can tell whether the click
    // handler ran.
    Spinner()->SetValue(1);
    {
        auto watch = WhenModal(FillAndOk("1000.5", "-20", "3"));
        Click("btnKeySiteAdd");
        EXPECT_TRUE(watch->Ran());
    }
    EXPECT_EQ(Lines("lbKeysite"), QStringList {"# 0  Template #  3 X=1000.500 Z=-20.000"});
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), 0);
    EXPECT_EQ(Spinner()->Text(), "1"); // a program selection runs no click
    EXPECT_EQ(Label("lblType")->text(), "11");

    {
        auto watch = WhenModal(FillAndOk("250", "12.25", ""));
        Click("btnAirfieldAdd");
    }
    EXPECT_EQ(Lines("lbAirbase"), QStringList {"# 0  X=250.000 Z=12.250 Name="});
    EXPECT_EQ(Box("lbAirbase")->ItemIndex(), 0);

    {
        auto watch = WhenModal(FillAndOk("0.1", "7"));
        Click("btnSAMAdd");
    }
    EXPECT_EQ(Lines("lbSAM"), QStringList {"# 0  X=0.100 Z=7.000"});
    // An exact comparison: the text 0.1 has to end up as the nearest float, not merely print as
    // 0.100.
    EXPECT_EQ(window.Lists.listSAMs[0].X, 0.1f);

    // A cancelled Add changes nothing.
    {
        auto watch = WhenModal(Cancel);
        Click("btnSAMAdd");
    }
    EXPECT_EQ(Box("lbSAM")->Count(), 1);
    EXPECT_EQ(window.Lists.listSAMs.size(), 1u);
}

TEST_F(PlacementListsTest, EditChangesOnlyItsLineAndKeepsTheSelection)
{
    LoadPlacements();
    const QStringList before = Lines("lbAirbase");
    Select("lbAirbase", 5);
    {
        // Both numbers are exact in binary and lie halfway between two thousandths. The expected
        // 1.063 means halves round away from zero; rounding to even would give 1.062.
        auto watch = WhenModal(FillAndOk("-1.0625", "1.0625", "Renamed"));
        Click("btnAirfieldEdit");
    }
    QStringList after = Lines("lbAirbase");
    EXPECT_EQ(after[5], "# 5  X=-1.063 Z=1.063 Name=Renamed");
    // With the edited line put back, one comparison covers the other nine.
    after[5] = before[5];
    EXPECT_EQ(after, before);
    EXPECT_EQ(Box("lbAirbase")->ItemIndex(), 5);
    EXPECT_EQ(window.Lists.listAirbases.size(), 10u);

    // Cancelled edit: line and selection as they were.
    Select("lbKeysite", 2);
    const QStringList keysites = Lines("lbKeysite");
    {
        auto watch = WhenModal(Cancel);
        Click("btnKeysiteEdit");
    }
    EXPECT_EQ(Lines("lbKeysite"), keysites);
    EXPECT_EQ(Box("lbKeysite")->ItemIndex(), 2);
}

TEST_F(PlacementListsTest, DeleteRenumbersTheFollowingLines)
{
    LoadPlacements();
    Select("lbSAM", 0);
    Click("btnSAMDelete");
    EXPECT_EQ(Box("lbSAM")->Count(), 9);
    EXPECT_EQ(Lines("lbSAM")[0], "# 0  X=1.000 Z=0.000");
    EXPECT_EQ(Lines("lbSAM")[8], "# 8  X=9.000 Z=0.000");
    EXPECT_EQ(Box("lbSAM")->ItemIndex(), -1);
    EXPECT_EQ(window.Lists.listSAMs.size(), 9u);
    EXPECT_EQ(window.Lists.listSAMs[0].X, 1.0f);

    // The last line: the others keep their numbers.
    Select("lbAirbase", 9);
    Click("btnAirfieldDelete");
    EXPECT_EQ(Lines("lbAirbase").last(), "# 8  X=8.000 Z=-1.000 Name=AB8");
    Select("lbKeysite", 4);
    Click("btnKeysiteDelete");
    // Old keysite 5 moves into row 4 and brings its template along, 5 % 5 = 0.
    EXPECT_EQ(Lines("lbKeysite")[4], "# 4  Template #  0 X=5.000 Z=0.500");
    EXPECT_EQ(window.Lists.listKeysites.size(), 9u);
    // other collections untouched
    EXPECT_EQ(window.Lists.listTemplates.size(), 5u);
}

TEST_F(PlacementListsTest, ClickingAKeysiteShowsItsTemplate)
{
    LoadPlacements();
    Select("lbKeysite", 3); // template 3
    EXPECT_EQ(Spinner()->Text(), "3");
    EXPECT_EQ(Label("lblType")->text(), "13");

    // A template number above the last is clamped to the last template.
    window.Lists.listKeysites[0].Template = 99;
    // The line was built at load with template 0, so the click has to read the changed record to
    // arrive at 4.
    Select("lbKeysite", 0);
    EXPECT_EQ(Spinner()->Text(), "4");
    EXPECT_EQ(Label("lblType")->text(), "14");
}

TEST_F(PlacementListsTest, WithOneTemplateTheKeysiteNumberIsShownUnclamped)
{
    TMapLists d = Templates(1);
    d.listKeysites = {{7, 1, 1}};
    Load(Write("one.bin", d, 1));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Select("lbKeysite", 0);
    EXPECT_EQ(Spinner()->Text(), "7");
    EXPECT_EQ(Label("lblType")->text(), "10"); // template 0 stays on show
}

TEST_F(PlacementListsTest, DecimalCommaAndSpecialValues)
{
    platform::SetDecimalSeparator(',');
    TMapLists d;
    // The value -0.0004 rounds to zero and must print without a minus sign. The number 1000 is
    // wider than its three places and pushes the line out instead of being cut.
    d.listKeysites = {{-1, 1000.5f, -0.0004f}, {1000, std::numeric_limits<float>::infinity(), std::nanf("")}};
    // One more than a hundred, so that the last line number, 100, outgrows its two places.
    for (int i = 0; i < 101; ++i)
        d.listSAMs.push_back({-std::numeric_limits<float>::infinity(), 0});
    Load(Write("c.bin", d, 0));
    EXPECT_EQ(Lines("lbKeysite"), (QStringList {"# 0  Template # -1 X=1000,500 Z=0,000", "# 1  Template #1000 X=INF Z=NAN"}));
    EXPECT_EQ(Lines("lbSAM")[100], "#100  X=-INF Z=0,000");
}

} // namespace
