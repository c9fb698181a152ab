// The keysite, SAM and airfield placement dialogs, driven modally through
// their entry functions the way the main window opens them.

#include "ModalHelper.h"

#include "document/MapDocument.h"
#include "platform/TextFormat.h"
#include "platform/qt/CSpinEdit.h"
#include "platform/qt/Prompts.h"
#include "ui/dialogs/airbasePlacementEd.h"
#include "ui/dialogs/keysitePlacementEd.h"
#include "ui/dialogs/samPlacementEd.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A control by its objectName. A missing one fails the test; an orphan
// stand-in keeps the act from crashing so the watch can close the dialog.
template <class W>
W& Control(QWidget* dialog, const char* name)
{
    if (W* w = dialog->findChild<W*>(QString::fromLatin1(name)))
        return *w;
    // ADD_FAILURE records the failure without leaving the function, so a reference still has to be
    // returned.
    ADD_FAILURE() << "no control " << name;
    return *new W;
}

QLineEdit& Edit(QWidget* d, const char* name) { return Control<QLineEdit>(d, name); }
QPushButton& Button(QWidget* d, const char* name) { return Control<QPushButton>(d, name); }

// Replaces the text as a user would: select all, then type (or delete).
void Type(QWidget& w, const QString& text)
{
    // Moving the focus first gives the widget left behind its focus-out handling, as it would get
    // from a user.
    w.setFocus();
    QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
    // keyClicks with an empty string sends no key at all and would leave the selected old text in
    // place, hence the Delete.
    if (text.isEmpty())
        QTest::keyClick(&w, Qt::Key_Delete);
    else
        QTest::keyClicks(&w, text);
}

// The click is delivered before this returns, so a caller can check d->isVisible() on the next
// line to see whether OK was taken or refused.
void ClickOK(QWidget* d) { QTest::mouseClick(&Button(d, "btnOK"), Qt::LeftButton); }
void ClickCancel(QWidget* d) { QTest::mouseClick(&Button(d, "btnCancel"), Qt::LeftButton); }

// Opens a dialog through `open` and runs `act` on it once it is modal.
bool Drive(const std::function<bool()>& open, const std::function<void(QDialog*)>& act)
{
    // The watch has to be armed before open(), which blocks until the dialog is left; act runs
    // inside the dialog's own event loop.
    auto watch = testgui::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (!dialog) {
            // Returning leaves that window open. The watch closes it when its timeout ends, so
            // open() still comes back.
            ADD_FAILURE() << "the modal window is not a dialog";
            return;
        }
        act(dialog);
    });
    const bool result = open();
    // Catches an open() that returned without showing a modal window: the watch is then destroyed
    // before its timeout and reports nothing itself.
    EXPECT_TRUE(watch->Ran());
    return result;
}

// Lets floats be compared by representation: == takes 0.0f and -0.0f for equal, and a NaN differs
// even from itself.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// What one placement list looks like to these tests, so that the behaviour
// shared by the three dialogs runs once per dialog.
struct Kind {
    const char* name;
    // The index picks the record to edit. The result tells whether the dialog was accepted.
    bool (*edit)(TMapLists&, int32_t);
    // The second argument receives the new record's index.
    bool (*add)(TMapLists&, int32_t&);
    const char* editCaption;
    const char* addCaption;
    std::vector<const char*> tabOrder; // the first one has the focus on opening
    // Expected as the current, the minimum and the maximum size alike, so the dialog cannot be
    // resized.
    QSize clientSize;
    QPoint screenPos;
    int32_t (*count)(const TMapLists&);
    // Returns a reference into the list, so that a test can set a coordinate as well as read it.
    // Copy the value if the list may grow before it is used.
    float& (*x)(TMapLists&, int32_t);
    float& (*z)(TMapLists&, int32_t);
};

// The one kind whose first tab stop is not edX, so tests about the opening focus must ask
// tabOrder.front().
const Kind kKeysite{
    "Keysite", EditKeysite, AddKeysite, "Edit keysite", "Add keysite",
    {"sedTemplate", "edX", "edZ", "btnOK", "btnCancel"}, QSize(183, 127), QPoint(241, 190),
    [](const TMapLists& l) { return Count(l.listKeysites); },
    [](TMapLists& l, int32_t i) -> float& { return l.listKeysites.at(size_t(i)).X; },
    [](TMapLists& l, int32_t i) -> float& { return l.listKeysites.at(size_t(i)).Z; },
};
const Kind kSam{
    "Sam", EditSAM, AddSAM, "Edit SAM", "Add SAM",
    {"edX", "edZ", "btnOK", "btnCancel"}, QSize(184, 98), QPoint(276, 213),
    [](const TMapLists& l) { return Count(l.listSAMs); },
    [](TMapLists& l, int32_t i) -> float& { return l.listSAMs.at(size_t(i)).X; },
    [](TMapLists& l, int32_t i) -> float& { return l.listSAMs.at(size_t(i)).Z; },
};
// The name field comes last in the tab order, after both buttons.
const Kind kAirbase{
    "Airbase", EditAirbase, AddAirbase, "Edit airfield", "Add airfield",
    {"edX", "edZ", "btnOK", "btnCancel", "edObjectName"}, QSize(186, 128), QPoint(192, 107),
    [](const TMapLists& l) { return Count(l.listAirbases); },
    [](TMapLists& l, int32_t i) -> float& { return l.listAirbases.at(size_t(i)).X; },
    [](TMapLists& l, int32_t i) -> float& { return l.listAirbases.at(size_t(i)).Z; },
};

// googletest finds this by argument-dependent lookup, so it must stay in Kind's namespace. Without
// it a parameter would be printed as raw bytes.
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// Three templates and two records in every placement list; the tests edit
// record 1 so that a dialog writing to record 0 shows.
TMapLists MakeLists()
{
    TMapLists l;
    // Three templates give the keysite spin the range 0..2. Record 1 below holds template 2, which
    // lies inside it, so an untouched edit must not change the template.
    l.listTemplates.resize(3);
    // No coordinate value occurs twice in the three lists, so a swapped X and Z, or a write to the
    // wrong record or list, shows up in a comparison.
    l.listKeysites = {{1, 10.0f, 20.0f}, {2, 30.0f, 40.0f}};
    l.listSAMs = {{11.0f, 21.0f}, {31.0f, 41.0f}};
    l.listAirbases = {{12.0f, 22.0f, "North"}, {32.0f, 42.0f, "South"}};
    return l;
}

class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Collects the message texts, so that a test can check both their wording and their
        // number. The sink captures this fixture and must not outlive it.
        platform::PromptSeam::SetMessageSink([this](const QString& text) { messages.push_back(text); });
    }
    void TearDown() override
    {
        platform::PromptSeam::Reset();
        // The separator outlives a test, and one test sets it to a comma. TearDown also runs after
        // a failed ASSERT, so the next test still starts with a point.
        platform::SetDecimalSeparator('.');
    }

    std::vector<QString> messages;
};

// Adds the Kind parameter to the shared fixture. Tests that concern one dialog alone use
// PlacementTest directly, through an alias.
class PlacementKindTest : public PlacementTest, public ::testing::WithParamInterface<Kind> {};

// Opens the add dialog, types X and Z and presses OK; the new record's index,
// or nullopt when the dialog was not accepted.
std::optional<int32_t> AddWith(const Kind& k, TMapLists& lists, const QString& x, const QString& z)
{
    int32_t newIndex = -1;
    const bool ok = Drive([&] { return k.add(lists, newIndex); },
                          [&](QDialog* d) {
                              Type(Edit(d, "edX"), x);
                              Type(Edit(d, "edZ"), z);
                              ClickOK(d);
                              // A refused OK leaves the dialog open. Cancelling it here ends
                              // open() at once; otherwise the watch would run into its timeout and
                              // fail the test.
                              if (d->isVisible())
                                  ClickCancel(d);
                          });
    return ok ? std::optional<int32_t>(newIndex) : std::nullopt;
}

// Tries nine texts in two modes and two fields, 36 dialogs per kind.
TEST_P(PlacementKindTest, RefusedNumberKeepsDialogOpenAndWritesNothing)
{
    const Kind& k = GetParam();
    // "1e39" is well formed but beyond the largest float, about 3.4e38. "1,5" uses a comma while
    // the separator is a point. "1e" and "1.2.3" start like numbers, so reading just the valid
    // beginning of a text would wrongly accept them.
    const char* const refused[] = {"", "   ", "abc", "1e39", "-1e39", "1.2.3", "1,5", "1e", "0x10"};
    for (const bool addMode : {true, false}) {
        for (const char* bad : refused) {
            for (const bool badIsZ : {false, true}) {
                SCOPED_TRACE(::testing::Message() << (addMode ? "add" : "edit") << " text '" << bad
                                                  << "' in " << (badIsZ ? "Z" : "X"));
                // One fixture serves the whole loop, and the check below expects exactly one
                // message per pass.
                messages.clear();
                TMapLists lists = MakeLists();
                const TMapLists before = lists;
                // The other field gets a valid 99, so the refusal can come from the bad text
                // alone.
                const QString x = badIsZ ? QStringLiteral("99") : QString::fromLatin1(bad);
                const QString z = badIsZ ? QString::fromLatin1(bad) : QStringLiteral("99");
                int32_t newIndex = 0;
                const bool result = Drive(
                    [&] { return addMode ? k.add(lists, newIndex) : k.edit(lists, 1); },
                    [&](QDialog* d) {
                        Type(Edit(d, "edX"), x);
                        Type(Edit(d, "edZ"), z);
                        ClickOK(d);
                        EXPECT_TRUE(d->isVisible());
                        EXPECT_EQ(messages, std::vector<QString>{"Bad parameter"});
                        // The refused text must stay as typed, so that the user can correct it.
                        EXPECT_EQ(Edit(d, "edX").text(), x);
                        EXPECT_EQ(Edit(d, "edZ").text(), z);
                        // Nothing reaches the document before the dialog is left.
                        EXPECT_TRUE(SameDocument(lists, before));
                        ClickCancel(d);
                    });
                EXPECT_FALSE(result);
                EXPECT_TRUE(SameDocument(lists, before));
            }
        }
    }
}

// OK writes back what the fields show, even if nobody typed in them, so the shown text needs
// enough digits to give the same float again.
TEST_P(PlacementKindTest, EditUntouchedKeepsEveryBitAndTheCount)
{
    const Kind& k = GetParam();
    // These sit at the edges of the format: 16777216 is 2^24, above which floats skip odd
    // integers, and FLT_MIN is the smallest normal value. Rounded to 15 significant digits,
    // FLT_MAX reads 3.40282346638529e38, slightly above itself, and a text like that must still be
    // accepted.
    const float values[] = {0.1f, 1e-5f, -20.0f, 1e30f, -1e30f, FLT_MIN, -FLT_MIN, 123456.789f,
                            FLT_MAX, 16777216.0f, 0.0f, -0.0f};
    for (const float v : values) {
        SCOPED_TRACE(::testing::Message() << "value " << v << " bits " << std::hex << Bits(v));
        TMapLists lists = MakeLists();
        k.x(lists, 1) = v;
        // The opposite sign makes a swap of X and Z visible and runs each magnitude both ways.
        k.z(lists, 1) = -v;
        TMapLists expected = lists;
        // A negative zero is shown as 0 and so comes back positive.
        if (v == 0.0f) {
            // The test v == 0.0f holds for both zeros. For v = 0.0f it is Z that held the negative
            // zero, for v = -0.0f it is X, so both are expected as positive.
            k.x(expected, 1) = 0.0f;
            k.z(expected, 1) = 0.0f;
        }
        const bool ok = Drive([&] { return k.edit(lists, 1); }, [&](QDialog* d) { ClickOK(d); });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(Bits(k.x(lists, 1)), Bits(k.x(expected, 1)));
        EXPECT_EQ(Bits(k.z(lists, 1)), Bits(k.z(expected, 1)));
        EXPECT_TRUE(SameDocument(lists, expected));
    }
}

TEST_P(PlacementKindTest, AcceptedTextsAreStoredAsNearestFloat)
{
    const Kind& k = GetParam();
    // "16777217" is 2^24 + 1, halfway between the floats 16777216 and 16777218, and the tie goes
    // to the even one, 16777216. Blanks around a number are dropped, although a text of blanks
    // alone is refused.
    const std::pair<const char*, float> cases[] = {
        {"0.1", 0.1f},   {" 12.5 ", 12.5f}, {"1e3", 1000.0f}, {"1E3", 1000.0f}, {"-7", -7.0f},
        {"+4", 4.0f},    {"2.5e-3", 2.5e-3f}, {"3.4e38", 3.4e38f}, {"16777217", 16777216.0f},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        TMapLists lists = MakeLists();
        TMapLists before = lists;
        const auto index = AddWith(k, lists, QString::fromLatin1(text), QString::fromLatin1(text));
        // Fatal, because the lines below dereference the optional.
        ASSERT_TRUE(index.has_value());
        EXPECT_TRUE(messages.empty());
        ASSERT_EQ(k.count(lists), k.count(before) + 1);
        EXPECT_EQ(*index, k.count(lists) - 1);
        EXPECT_EQ(Bits(k.x(lists, *index)), Bits(value));
        EXPECT_EQ(Bits(k.z(lists, *index)), Bits(value));
    }
}

// The field shows the stored float, not the text once typed: the float nearest 0.1 is
// 0.10000000149011612, of which 15 significant digits appear.
TEST_P(PlacementKindTest, TypedDecimalIsShownWithFullPrecisionOnReopening)
{
    const Kind& k = GetParam();
    TMapLists lists = MakeLists();
    const auto index = AddWith(k, lists, "0.1", "-0.1");
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(Bits(k.x(lists, *index)), Bits(0.1f));
    QString shownX, shownZ;
    EXPECT_FALSE(Drive([&] { return k.edit(lists, *index); },
                       [&](QDialog* d) {
                           shownX = Edit(d, "edX").text();
                           shownZ = Edit(d, "edZ").text();
                           ClickCancel(d);
                       }));
    EXPECT_EQ(shownX, "0.100000001490116");
    EXPECT_EQ(shownZ, "-0.100000001490116");
}

TEST_P(PlacementKindTest, UsesTheUsersDecimalSeparator)
{
    const Kind& k = GetParam();
    // Set before the dialog opens, since the separator governs both how the stored numbers are
    // shown and how the text is read back.
    platform::SetDecimalSeparator(',');
    TMapLists lists = MakeLists();
    // 2.5 and -0.125 are exact in binary, so their texts are short and plain == comparisons hold.
    k.x(lists, 1) = 2.5f;
    k.z(lists, 1) = -0.125f;
    QString shownX, shownZ;
    EXPECT_TRUE(Drive([&] { return k.edit(lists, 1); },
                      [&](QDialog* d) {
                          shownX = Edit(d, "edX").text();
                          shownZ = Edit(d, "edZ").text();
                          // Z is left alone, so "-0,125" must also survive the way from float to
                          // text and back.
                          Type(Edit(d, "edX"), "12,5");
                          ClickOK(d);
                      }));
    EXPECT_EQ(shownX, "2,5");
    EXPECT_EQ(shownZ, "-0,125");
    EXPECT_EQ(k.x(lists, 1), 12.5f);
    EXPECT_EQ(k.z(lists, 1), -0.125f);

    // With a comma set, the point is the wrong separator and "12.5" is refused. Expecting a single
    // message here also proves that the edit above raised none.
    const TMapLists before = lists;
    EXPECT_FALSE(AddWith(k, lists, "12.5", "1").has_value());
    EXPECT_EQ(messages, std::vector<QString>{"Bad parameter"});
    EXPECT_TRUE(SameDocument(lists, before));
}

// The field can show INF or NAN, but OK does not take those texts as numbers, so such a record can
// be opened yet not confirmed unchanged.
TEST_P(PlacementKindTest, StoredInfinityOrNaNMustBeReplacedBeforeOK)
{
    const Kind& k = GetParam();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, const char*> cases[] = {{inf, "INF"}, {-inf, "-INF"}, {nan, "NAN"}};
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(shown);
        messages.clear();
        TMapLists lists = MakeLists();
        k.x(lists, 1) = stored;
        k.z(lists, 1) = stored;
        const bool ok = Drive([&] { return k.edit(lists, 1); },
                              [&](QDialog* d) {
                                  EXPECT_EQ(Edit(d, "edX").text(), shown);
                                  EXPECT_EQ(Edit(d, "edZ").text(), shown);
                                  // Three presses of OK: the first is refused with both fields
                                  // bad, the second because Z is still bad, and the third
                                  // succeeds. That makes two messages, one per refused press
                                  // rather than one per bad field.
                                  ClickOK(d);
                                  Type(Edit(d, "edX"), "3");
                                  ClickOK(d);
                                  EXPECT_TRUE(d->isVisible());
                                  Type(Edit(d, "edZ"), "4");
                                  ClickOK(d);
                              });
        EXPECT_TRUE(ok);
        EXPECT_EQ(messages, (std::vector<QString>{"Bad parameter", "Bad parameter"}));
        EXPECT_EQ(k.x(lists, 1), 3.0f);
        EXPECT_EQ(k.z(lists, 1), 4.0f);
    }
}

TEST_P(PlacementKindTest, AddAppendsAtTheEndAndEditKeepsTheCount)
{
    const Kind& k = GetParam();
    TMapLists lists = MakeLists();
    const TMapLists before = lists;
    QString addTitle, editTitle;
    int32_t newIndex = -1;
    EXPECT_TRUE(Drive([&] { return k.add(lists, newIndex); },
                      [&](QDialog* d) {
                          addTitle = d->windowTitle();
                          Type(Edit(d, "edX"), "-1.5");
                          Type(Edit(d, "edZ"), "2.25");
                          ClickOK(d);
                      }));
    EXPECT_EQ(addTitle, k.addCaption);
    ASSERT_EQ(k.count(lists), k.count(before) + 1);
    EXPECT_EQ(newIndex, k.count(lists) - 1);
    EXPECT_EQ(k.x(lists, newIndex), -1.5f);
    EXPECT_EQ(k.z(lists, newIndex), 2.25f);
    // The records that were there are untouched.
    TMapLists withoutNew = lists;
    // Cutting every list back to its old size spares the test from knowing which one grew. For the
    // other two this changes nothing, so the comparison also shows that Add left them alone.
    withoutNew.listKeysites.resize(before.listKeysites.size());
    withoutNew.listSAMs.resize(before.listSAMs.size());
    withoutNew.listAirbases.resize(before.listAirbases.size());
    EXPECT_TRUE(SameDocument(withoutNew, before));

    const TMapLists afterAdd = lists;
    EXPECT_TRUE(Drive([&] { return k.edit(lists, 0); },
                      [&](QDialog* d) {
                          editTitle = d->windowTitle();
                          Type(Edit(d, "edX"), "7");
                          ClickOK(d);
                      }));
    EXPECT_EQ(editTitle, k.editCaption);
    EXPECT_EQ(k.count(lists), k.count(afterAdd));
    TMapLists expectedAfterEdit = afterAdd;
    // X of record 0 is the single expected difference. Z, the template and the name pass through
    // the dialog and must come back the same.
    k.x(expectedAfterEdit, 0) = 7.0f;
    EXPECT_TRUE(SameDocument(lists, expectedAfterEdit));
}

TEST_P(PlacementKindTest, CancelEscapeAndCloseBoxLeaveTheDocumentAlone)
{
    const Kind& k = GetParam();
    // The line edit does not use Escape, so the key travels up to the QDialog, which rejects.
    // Closing the window ends in a rejection too.
    const std::pair<const char*, std::function<void(QDialog*)>> ways[] = {
        {"Cancel button", [](QDialog* d) { ClickCancel(d); }},
        {"Escape", [](QDialog* d) { QTest::keyClick(&Edit(d, "edX"), Qt::Key_Escape); }},
        {"close box", [](QDialog* d) { d->close(); }},
    };
    for (const auto& [way, leave] : ways) {
        for (const bool addMode : {true, false}) {
            SCOPED_TRACE(::testing::Message() << way << (addMode ? " on add" : " on edit"));
            TMapLists lists = MakeLists();
            const TMapLists before = lists;
            int32_t newIndex = 0;
            const bool ok = Drive([&] { return addMode ? k.add(lists, newIndex) : k.edit(lists, 1); },
                                  [&](QDialog* d) {
                                      // Both numbers are valid, so a dialog that stored its fields
                                      // on the way out would be caught.
                                      Type(Edit(d, "edX"), "5");
                                      Type(Edit(d, "edZ"), "6");
                                      leave(d);
                                  });
            EXPECT_FALSE(ok);
            EXPECT_TRUE(messages.empty());
            EXPECT_TRUE(SameDocument(lists, before));
        }
    }
}

TEST_P(PlacementKindTest, EnterInXPressesOK)
{
    const Kind& k = GetParam();
    TMapLists lists = MakeLists();
    int32_t newIndex = -1;
    EXPECT_TRUE(Drive([&] { return k.add(lists, newIndex); },
                      [&](QDialog* d) {
                          // Z is typed first so that the focus is in edX when Return arrives. The
                          // key goes up to the dialog, which presses its default button.
                          Type(Edit(d, "edZ"), "9");
                          Type(Edit(d, "edX"), "8");
                          QTest::keyClick(&Edit(d, "edX"), Qt::Key_Return);
                      }));
    ASSERT_EQ(newIndex, k.count(lists) - 1);
    EXPECT_EQ(k.x(lists, newIndex), 8.0f);
    EXPECT_EQ(k.z(lists, newIndex), 9.0f);
}

TEST_P(PlacementKindTest, OpensAtItsPlaceWithFocusAndTabOrderAsDesigned)
{
    const Kind& k = GetParam();
    TMapLists lists = MakeLists();
    std::vector<QString> visited;
    EXPECT_FALSE(Drive([&] { return k.edit(lists, 1); },
                       [&](QDialog* d) {
                           EXPECT_EQ(d->size(), k.clientSize);
                           EXPECT_EQ(d->minimumSize(), k.clientSize);
                           EXPECT_EQ(d->maximumSize(), k.clientSize);
                           EXPECT_EQ(d->pos(), k.screenPos);
                           EXPECT_TRUE(Button(d, "btnOK").isDefault());
                           EXPECT_FALSE(Button(d, "btnCancel").isDefault());
                           // The focus can arrive a little after the dialog becomes visible, and
                           // the walk below needs a starting widget.
                           EXPECT_TRUE(QTest::qWaitFor([d] { return QApplication::focusWidget() != nullptr &&
                                                                    d->isAncestorOf(QApplication::focusWidget()); }));
                           // Runs one step more than there are controls, to see the tab order
                           // wrap: the keysite dialog has five stops, so six names are recorded,
                           // the last again sedTemplate.
                           for (size_t i = 0; i <= k.tabOrder.size(); ++i) {
                               QWidget* focus = QApplication::focusWidget();
                               // Stopping here leaves visited too short, so a lost focus fails the
                               // comparison below instead of crashing.
                               if (!focus)
                                   break;
                               visited.push_back(focus->objectName());
                               QTest::keyClick(focus, Qt::Key_Tab);
                           }
                           ClickCancel(d);
                       }));
    std::vector<QString> expected(k.tabOrder.begin(), k.tabOrder.end());
    expected.push_back(expected.front()); // and round again
    EXPECT_EQ(visited, expected);
}

// A dialog opened again (it is kept between commands) starts as a new one:
// nothing of the record shown last, not even in an edit's undo history, at
// its designed place even when it was moved; one opened from inside another
// is a dialog of its own.
TEST_P(PlacementKindTest, OpenedAgainStartsAsNewOneAndNestedOneIsItsOwn)
{
    const Kind& k = GetParam();
    TMapLists lists = MakeLists();
    QDialog* first = nullptr;
    EXPECT_FALSE(Drive([&] { return k.edit(lists, 1); },
                       [&](QDialog* d) {
                           // Kept just to compare addresses: the second opening must show the same
                           // object.
                           first = d;
                           Type(Edit(d, "edX"), "77");
                           // Moved away from its designed place, so the position check on the next
                           // opening cannot pass by chance.
                           d->move(k.screenPos + QPoint(40, 30));
                           ClickCancel(d);
                       }));
    int32_t newIndex = -1;
    EXPECT_FALSE(Drive([&] { return k.add(lists, newIndex); },
                       [&](QDialog* d) {
                           EXPECT_EQ(d, first) << "the dialog is made again";
                           EXPECT_EQ(d->windowTitle(), k.addCaption);
                           EXPECT_EQ(d->pos(), k.screenPos);
                           for (const char* name : {"edX", "edZ"}) {
                               QLineEdit& edit = Edit(d, name);
                               EXPECT_EQ(edit.text(), "") << name;
                               // Clearing the text is not enough: if the old history were kept,
                               // undo could bring back the record shown last or the typed 77.
                               edit.undo();
                               EXPECT_EQ(edit.text(), "") << name << " after undo";
                           }
                           // A dialog without this control skips the check, as does one without a
                           // name field below.
                           if (auto* spin = d->findChild<TCSpinEdit*>("sedTemplate")) {
                               // The edit above ran with three templates, so its range was 0..2. A
                               // maximum of 2 here would be a leftover, because Add sets no range.
                               EXPECT_EQ(spin->MaxValue(), 0) << "the range LoadRecord gave it";
                           }
                           if (auto* name = d->findChild<QLineEdit*>("edObjectName")) {
                               EXPECT_EQ(name->text(), "");
                           }
                           EXPECT_TRUE(QTest::qWaitFor([&] {
                               return QApplication::focusWidget()
                                   && QApplication::focusWidget()->objectName() == k.tabOrder.front();
                           }));
                           ClickCancel(d);
                       }));
    // The index changes from -1 to 0 although nothing was added, so a caller must go by the
    // returned bool and not by the index.
    EXPECT_EQ(newIndex, 0) << "a cancelled Add reports what a new dialog holds";

    // An Add run while the kept dialog is open gets a dialog of its own and
    // leaves the open one as it was.
    const int32_t before = k.count(lists);
    // A copy, because x() refers into the list and the nested Add makes that list grow.
    const float x1 = k.x(lists, 1);
    std::optional<int32_t> inner;
    EXPECT_FALSE(Drive([&] { return k.edit(lists, 1); },
                       [&](QDialog* outer) {
                           Type(Edit(outer, "edX"), "5");
                           // Runs a second watch and a second dialog inside the outer act. The new
                           // record goes into the same lists at once and stays there, although the
                           // outer dialog is cancelled afterwards.
                           inner = AddWith(k, lists, "1", "2");
                           EXPECT_TRUE(outer->isVisible());
                           EXPECT_EQ(Edit(outer, "edX").text(), "5");
                           ClickCancel(outer);
                       }));
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(k.count(lists), before + 1);
    EXPECT_EQ(k.x(lists, *inner), 1.0f);
    EXPECT_EQ(k.x(lists, 1), x1);
}

// Runs each TEST_P once per kind. The name becomes the end of the test's name, as in
// PlacementDialogs/PlacementKindTest.EnterInXPressesOK/Sam, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(PlacementDialogs, PlacementKindTest, ::testing::Values(kKeysite, kSam, kAirbase),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// --- keysite template ---------------------------------------------------

using KeysitePlacementTest = PlacementTest;

TEST_F(KeysitePlacementTest, EditShowsStoredTemplateClampedToTheTemplates)
{
    // OK takes the spin's text as it is at that moment. Enter leaves the focus
    // in the spin; a click on OK takes it away, and leaving the spin applies
    // its range once more, which only makes a difference while the range is
    // empty (no templates: 0..-1).
    struct Case {
        int templates;
        int32_t stored;
        const char* shown;
        int32_t afterEnter;
        int32_t afterClick;
    };
    // With five templates the range is 0..4, so 7 becomes 4 and -2 becomes 0. With none it is
    // 0..-1, where no value fits and each pass applies one limit: 3 is above -1 and becomes -1,
    // then leaving the spin finds -1 below 0 and makes it 0. A stored -1 goes the other way, to 0
    // and then back to -1.
    const Case cases[] = {
        {5, 7, "4", 4, 4},     {5, 4, "4", 4, 4},   {5, 2, "2", 2, 2},   {5, 0, "0", 0, 0},
        {5, -2, "0", 0, 0},    {1, 7, "7", 7, 7},   {1, -3, "-3", -3, -3}, // one template: no range
        {0, 3, "-1", -1, 0},   {0, 0, "-1", -1, 0}, {0, -1, "0", 0, -1},
    };
    for (const Case& c : cases) {
        for (const bool byClick : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.templates << " templates, stored " << c.stored
                                              << (byClick ? ", OK clicked" : ", Enter in the spin"));
            TMapLists lists = MakeLists();
            lists.listTemplates.resize(size_t(c.templates));
            lists.listKeysites[1].Template = c.stored;
            QString shown;
            EXPECT_TRUE(Drive([&] { return EditKeysite(lists, 1); },
                              [&](QDialog* d) {
                                  auto& spin = Control<TCSpinEdit>(d, "sedTemplate");
                                  shown = spin.Text();
                                  if (byClick) {
                                      // The spin has the focus when the dialog opens; the click takes it away.
                                      spin.setFocus();
                                      EXPECT_TRUE(spin.hasFocus());
                                      ClickOK(d);
                                  } else {
                                      spin.setFocus();
                                      // Return reaches the dialog's default button while the focus
                                      // stays in the spin, so the range is not applied a second
                                      // time.
                                      QTest::keyClick(&spin, Qt::Key_Return);
                                  }
                              }));
            EXPECT_EQ(shown, c.shown);
            EXPECT_EQ(lists.listKeysites[1].Template, byClick ? c.afterClick : c.afterEnter);
            EXPECT_EQ(lists.listKeysites[1].X, 30.0f);
            EXPECT_EQ(lists.listKeysites[0].Template, 1);
        }
    }
}

TEST_F(KeysitePlacementTest, TypedTemplateIsStoredWhenTheSpinHasNoRange)
{
    // With one template the range is 0..0, which means none; adding never
    // sets a range, whatever the number of templates.
    struct Case {
        bool addMode;
        const char* typed;
        int32_t stored;
    };
    // With five templates a range would end at 4, so a stored 500 proves that Add sets none. "x"
    // is not a number and is stored as 0 without a refusal, unlike a bad coordinate.
    const Case cases[] = {{false, "57", 57}, {false, "-2", -2}, {true, "-3", -3}, {true, "500", 500}, {true, "x", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.addMode ? "add " : "edit ") << c.typed);
        TMapLists lists = MakeLists();
        lists.listTemplates.resize(c.addMode ? 5 : 1);
        // Serves both modes: it names the record to edit, and Add overwrites it with the new
        // index, 2 after the two existing records.
        int32_t index = 1;
        QString initial;
        const bool ok = Drive([&] { return c.addMode ? AddKeysite(lists, index) : EditKeysite(lists, index); },
                              [&](QDialog* d) {
                                  auto& spin = Control<TCSpinEdit>(d, "sedTemplate");
                                  initial = spin.Text();
                                  Type(spin, c.typed);
                                  // A new record opens with empty coordinates, which OK refuses,
                                  // so both must be filled in before the template can be stored.
                                  Type(Edit(d, "edX"), "1");
                                  Type(Edit(d, "edZ"), "2");
                                  ClickOK(d);
                              });
        EXPECT_TRUE(ok);
        if (c.addMode) {
            EXPECT_EQ(initial, "0");
            ASSERT_EQ(index, 2);
        } else {
            // Record 1 holds template 2, which is shown as it is although just one template
            // exists.
            EXPECT_EQ(initial, "2");
        }
        EXPECT_EQ(lists.listKeysites.at(size_t(index)).Template, c.stored);
        EXPECT_EQ(lists.listKeysites.at(size_t(index)).X, 1.0f);
    }
}

// --- airfield name ------------------------------------------------------

using AirbasePlacementTest = PlacementTest;

TEST_F(AirbasePlacementTest, NameIsShownAndStoredByteForByte)
{
    struct Case {
        const char* what;
        std::string stored;
        // nullopt leaves the field alone, while an empty QString counts as a value and clears it.
        std::optional<QString> typed;
        std::string expected;
    };
    // Each of the two escaped bytes is one Latin-1 character. A conversion through UTF-8 would
    // turn each into two bytes, and the stored name would no longer match.
    const std::string latin1 = "Caf\xE9 \xA7";
    // QLineEdit limits its text to 32767 characters by default, so 40000 would be cut short unless
    // the dialog raises that limit.
    const std::string longName(40000, 'n');
    const Case cases[] = {
        {"untouched", "South", std::nullopt, "South"},
        {"8-bit untouched", latin1, std::nullopt, latin1},
        {"cleared", "South", QString(), ""},
        {"retyped", "South", QStringLiteral("Base 7"), "Base 7"},
        {"beyond the default length limit", "South", QString::fromStdString(longName), longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMapLists lists = MakeLists();
        lists.listAirbases[1].ObjectName = c.stored;
        QString shown;
        EXPECT_TRUE(Drive([&] { return EditAirbase(lists, 1); },
                          [&](QDialog* d) {
                              QLineEdit& name = Edit(d, "edObjectName");
                              shown = name.text();
                              if (c.typed)
                                  name.setText(*c.typed); // a paste; typing 40000 keys is slow
                              ClickOK(d);
                          }));
        EXPECT_EQ(shown, QString::fromLatin1(c.stored.data(), qsizetype(c.stored.size())));
        EXPECT_EQ(lists.listAirbases[1].ObjectName, c.expected);
        EXPECT_EQ(lists.listAirbases[0].ObjectName, "North");
    }
}

// Unlike the coordinates, the name may stay empty: OK accepts the record with no text in it.
TEST_F(AirbasePlacementTest, AddWithEmptyNameStoresEmptyName)
{
    TMapLists lists = MakeLists();
    int32_t index = -1;
    QString initialName;
    EXPECT_TRUE(Drive([&] { return AddAirbase(lists, index); },
                      [&](QDialog* d) {
                          initialName = Edit(d, "edObjectName").text();
                          Type(Edit(d, "edX"), "1");
                          Type(Edit(d, "edZ"), "2");
                          ClickOK(d);
                      }));
    EXPECT_EQ(initialName, "");
    // Fatal, so that a failed Add does not lead to reading a third record that is not there.
    ASSERT_EQ(index, 2);
    EXPECT_EQ(lists.listAirbases[2].ObjectName, "");
    EXPECT_EQ(lists.listAirbases[2].X, 1.0f);
}

} // namespace
