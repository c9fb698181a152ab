// Numbers as every editor dialog reads them, a map named at start, the
// tooltips of the variant corner and the double-click on a placement line.

#include "MainWindowFixture.h"
#include "ModalHelper.h"

#include "ui/dialogs/airbasePlacementEd.h"
#include "ui/dialogs/keysitePlacementEd.h"
#include "ui/dialogs/samPlacementEd.h"
#include "ui/dialogs/threeDObjectEd.h"

#include <QDialog>

#include <bit>
#include <functional>

namespace {

using testgui::WhenModal;

// One dialog that reads X (and Z, and a heading): how to open it on a record
// and where the record's X is.
struct NumberDialog {
    // Printed in failure messages, so that a failing case tells which of the dialogs it came from.
    const char* name;
    // Runs the dialog on record 0 and returns once it is closed; true means that OK was accepted.
    std::function<bool(TMapLists&)> open;
    std::function<float(const TMapLists&)> x;
};

// The entries index element 0 directly, so the lists passed in must hold a record of each kind, as
// OneOfEach gives. Edit3DObject takes the record itself, the other three the lists and an index.
const NumberDialog kDialogs[] = {
    {"keysite", [](TMapLists& l) { return EditKeysite(l, 0); }, [](const TMapLists& l) { return l.listKeysites[0].X; }},
    {"SAM", [](TMapLists& l) { return EditSAM(l, 0); }, [](const TMapLists& l) { return l.listSAMs[0].X; }},
    {"airbase", [](TMapLists& l) { return EditAirbase(l, 0); }, [](const TMapLists& l) { return l.listAirbases[0].X; }},
    {"3D object", [](TMapLists& l) { return Edit3DObject(l.list3DObjects[0], "Edit 3D object"); },
     [](const TMapLists& l) { return l.list3DObjects[0].X; }},
};

class DialogNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A refused entry is reported through this sink. It captures this fixture, so TearDown has
        // to remove it before the fixture is destroyed.
        platform::PromptSeam::SetMessageSink([this](const QString& text) { messages << text; });
    }
    void TearDown() override
    {
        platform::PromptSeam::Reset();
        // The separator outlives the test, and tests that run later expect numbers with a point.
        platform::SetDecimalSeparator('.');
    }

    // Every X starts as 7, the value that a refused entry has to leave in place.
    static TMapLists OneOfEach()
    {
        TMapLists l;
        // The keysite below refers to template 0, so that template must exist.
        l.listTemplates.resize(1);
        l.listKeysites = {{0, 7.0f, 8.0f}};
        l.listSAMs = {{7.0f, 8.0f}};
        l.listAirbases = {{7.0f, 8.0f, "AB"}};
        l.list3DObjects = {{7.0f, 8.0f, 9.0f, "O"}};
        return l;
    }

    // Types text into X (the other numbers stay as loaded), presses OK and
    // closes the dialog if OK was refused. True when OK closed it.
    bool EnterX(const NumberDialog& d, TMapLists& lists, const QString& text)
    {
        // Set up before the dialog opens, because d.open blocks: the lambda runs while that call
        // is still waiting.
        auto watch = WhenModal([&](QWidget* modal) {
            modal->findChild<QLineEdit*>("edX")->setText(text); // as pasted: a tab stays in the text
            QTest::mouseClick(modal->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
            // A refused OK leaves the dialog open, and d.open would not return without this
            // reject.
            if (modal->isVisible())
                static_cast<QDialog*>(modal)->reject();
        });
        const bool ok = d.open(lists);
        // If no dialog had come up, the false result could pass for a refusal.
        EXPECT_TRUE(watch->Ran()) << d.name;
        return ok;
    }

    QStringList messages;
};

// The float neighbours of 16777217 are 16777216 and 16777218, so it is a tie and goes to the even
// 16777216. An excess of 1e-18 is lost when the text is first rounded to extended precision, which
// leaves the tie; 0.00001 survives and tips the value up to 16777218. In the same way 1 + 2^-24
// plus 1e-28 ends as 1. Rounding the text straight to float would give the upper neighbour in
// these cases.
TEST_F(DialogNumbers, SpacesOnlyAndTheExtendedValueDecidesTies)
{
    const struct {
        const char* text;
        char separator;
        bool accepted;
        // Compared for accepted rows; the refused ones hold a plain 0 here.
        float stored;
    } cases[] = {
        {"\t5", '.', false, 0},
        {"5\t", '.', false, 0},
        {" \t5", '.', false, 0},
        {"  5  ", '.', true, 5.0f},
        {"16777217.000000000000000001", '.', true, 16777216.0f},
        {"1.0000000596046447753906250001", '.', true, 1.0f},
        {"16777217.00001", '.', true, 16777218.0f},
        {"16777217,000000000000000001", ',', true, 16777216.0f},
        {"16777217.000000000000000001", ',', false, 0},
        {"\t1,5", ',', false, 0},
        // beyond the float range: refused, as before
        {"3.5e38", '.', false, 0},
    };
    for (const NumberDialog& d : kDialogs) {
        for (const auto& c : cases) {
            platform::SetDecimalSeparator(c.separator);
            // Fresh records for every case, so that a value stored by the case before can't be
            // taken for this one's.
            TMapLists lists = OneOfEach();
            messages.clear();
            const bool ok = EnterX(d, lists, QString::fromLatin1(c.text));
            EXPECT_EQ(ok, c.accepted) << d.name << " \"" << c.text << '"';
            if (c.accepted) {
                EXPECT_TRUE(messages.isEmpty()) << d.name << " " << c.text;
                // Comparing the bits demands the exact float and would also tell 0 from -0, which
                // == does not.
                EXPECT_EQ(std::bit_cast<uint32_t>(d.x(lists)), std::bit_cast<uint32_t>(c.stored))
                    << d.name << " \"" << c.text << "\" stored " << d.x(lists);
            } else {
                // Exactly one message: neither a silent refusal nor a second complaint about the
                // same entry.
                EXPECT_EQ(messages, QStringList {"Bad parameter"}) << d.name << " \"" << c.text << '"';
                EXPECT_EQ(d.x(lists), 7.0f) << d.name;
            }
        }
    }
}

class EditorExtras : public MainWindowTest {
protected:
    // Four placements of each kind on three templates: i % 3 gives the keysites templates 0, 1, 2
    // and 0. The quarter in a SAM's X is exact in binary, so its text can be compared literally.
    TMapLists Placements()
    {
        TMapLists d = Templates(3);
        for (int i = 0; i < 4; ++i) {
            d.listKeysites.push_back({i % 3, float(i), 0.5f});
            d.listAirbases.push_back({float(i), -1.0f, "AB" + std::to_string(i)});
            d.listSAMs.push_back({float(i) + 0.25f, 2.0f});
        }
        return d;
    }
    void DoubleClick(const char* box, int row)
    {
        TListBox* b = Box(box);
        // The viewport, not the list box, receives the mouse. The row's rectangle is in viewport
        // coordinates and has to be visible there for the click to land.
        QTest::mouseDClick(b->viewport(), Qt::LeftButton, {}, b->visualRect(b->model()->index(row, 0)).center());
    }
};

TEST_F(EditorExtras, LoadFileShowsTheMapAsTheLoadCommandDoes)
{
    const auto path = Write("three.BIN", Placements(), 0);
    window.LoadFile(QString::fromStdString(path.string()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(window.FileName, QString::fromStdString(path.string()));
    EXPECT_EQ(Label("lblPopCount")->text(), "3");
    EXPECT_TRUE(Label("lblTAVA")->isEnabled());
    EXPECT_FALSE(Label("lblMIRO")->isEnabled());
    EXPECT_TRUE(Spinner()->isEnabled());
    EXPECT_EQ(Box("lbKeysite")->Count(), 4);
    // SAM 1 was built with X = 1 + 0.25 and Z = 2; the line shows three decimals.
    EXPECT_EQ(Lines("lbSAM")[1], "# 1  X=1.250 Z=2.000");
    const QStringList viaFunction = Lines("lbAirbase");

    // The Load command gives the same window.
    TfrmMain other;
    nextFile = QString::fromStdString(path.string());
    QTest::mouseClick(other.findChild<QPushButton*>("btnLoad"), Qt::LeftButton);
    EXPECT_EQ(other.findChild<QLabel*>("lblPopCount")->text(), "3");
    EXPECT_EQ(other.findChild<TListBox*>("lbAirbase")->Count(), viaFunction.size());
}

TEST_F(EditorExtras, LoadFileOfAMissingFileOrAFolderSaysSo)
{
    // A good document first, so that the failed loads below have something to leave untouched.
    window.LoadFile(QString::fromStdString(Write("one.BIN", Templates(1), 1).string()));
    // A folder's path does exist, yet it has to give the same message as a missing file.
    std::filesystem::create_directory(dir / "folder.BIN");
    for (const char* name : {"missing.BIN", "folder.BIN"}) {
        messages.clear();
        window.LoadFile(QString::fromStdString((dir / name).string()));
        EXPECT_EQ(messages, QStringList {"File doesn't exists"}) << name;
        // The window takes the new name even though the load failed and the old template stays.
        EXPECT_EQ(window.FileName, QString::fromStdString((dir / name).string()));
        EXPECT_EQ(Count(window.Lists.listTemplates), 1) << name << ": the document stays";
        EXPECT_EQ(Label("lblPopCount")->text(), "1");
    }
    messages.clear();
    // Unlike a missing file, one that breaks off early costs the document: the count drops from 1
    // to 0.
    window.LoadFile(QString::fromStdString(Write("short.BIN", {1, 0, 0}).string()));
    EXPECT_EQ(messages, QStringList {"Unexpected EOF"});
    EXPECT_EQ(Label("lblPopCount")->text(), "0");
}

TEST_F(EditorExtras, VariantSwitchAndLabelsHaveTooltips)
{
    EXPECT_TRUE(Find<QPushButton>("btnChangeMode")->toolTip().contains("TAVA"));
    EXPECT_TRUE(Find<QPushButton>("btnChangeMode")->toolTip().contains("MIRO"));
    EXPECT_TRUE(Label("lblTAVA")->toolTip().startsWith("TAVA"));
    EXPECT_TRUE(Label("lblMIRO")->toolTip().startsWith("MIRO"));
}

TEST_F(EditorExtras, DoubleClickOnAPlacementLineOpensItsEditDialog)
{
    Load(Write("p.BIN", Placements(), 1));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The edit shows the number in its short form, 3.25 for SAM 3, where the list line would show
    // 3.250. Keysite 2 belongs to template 2, which the spinner check after the loop relies on.
    const struct {
        const char* box;
        int row;
        const char* caption;
        const char* x;
    } cases[] = {
        {"lbKeysite", 2, "Edit keysite", "2"},
        {"lbAirbase", 1, "Edit airfield", "1"},
        {"lbSAM", 3, "Edit SAM", "3.25"},
    };
    for (const auto& c : cases) {
        QString caption, x;
        auto watch = WhenModal([&](QWidget* modal) {
            // Caption and X are read before the new value is typed; the checks run after the
            // dialog has gone.
            caption = modal->windowTitle();
            x = modal->findChild<QLineEdit*>("edX")->text();
            modal->findChild<QLineEdit*>("edX")->setText("99");
            QTest::mouseClick(modal->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        DoubleClick(c.box, c.row);
        EXPECT_TRUE(watch->Ran()) << c.box;
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(x, c.x) << c.box;
        EXPECT_EQ(Box(c.box)->ItemIndex(), c.row) << c.box;
        // The line must be rebuilt from the changed record, not just the record stored.
        EXPECT_TRUE(Lines(c.box)[c.row].contains("X=99.000")) << Lines(c.box)[c.row].toStdString();
    }
    // The keysite's click ran first: its template is on show.
    EXPECT_EQ(Spinner()->Value(), 2);
    EXPECT_EQ(window.Lists.listKeysites[2].X, 99.0f);
}

TEST_F(EditorExtras, DoubleClickBelowTheLinesOpensNothing)
{
    Load(Write("p.BIN", Placements(), 1));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TListBox* b = Box("lbSAM");
    // No dialog is expected here. Should one open all the same, it is closed, so that the
    // double-click can return and the test fails instead of hanging.
    auto watch = testgui::MaybeWhenModal([](QWidget* modal) { testgui::CloseModal(modal); }, 300);
    // Two pixels above the viewport's lower edge, which has to lie below the four SAM lines.
    QTest::mouseDClick(b->viewport(), Qt::LeftButton, {}, QPoint(5, b->viewport()->height() - 2));
    EXPECT_FALSE(watch->Ran());
    EXPECT_EQ(b->ItemIndex(), -1);
}

} // namespace
