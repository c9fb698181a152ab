/*
 * Checks the find index over a map's lists: how text is folded, which entries a phrase matches and
 * in what order, and how a result is walked and ranked. The tests build an index from a TMapLists,
 * search it for a phrase and turn the entry numbers of the result back into matches with At. Small
 * hand-made documents pin down exact answers; random ones are compared with a slow search written
 * out in the test. A test that changes the document or the decimal separator builds the index
 * again before it searches.
 */
#include "platform/TextFormat.h"
#include "ui/common/Lines.h"
#include "ui/find/FindIndex.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using findtext::TFindIndex;
using findtext::TFindResult;
using findtext::TMatch;
using A = TMatch::TArea;

// Template 0 "Tower" with objects; template 1 used by keysite 1; lines of
// every kind.
TMapLists Sample()
{
    TMapLists d;
    // The last two numbers are the first object and the object count: template 0 owns places 0 to
    // 2 of list3DObjects, template 1 owns place 3.
    d.listTemplates = {{12, 1, 1, 0, "Tower  North", "base", "", 0, 3}, {3, 1, 0, 0, "Depot", "", "", 3, 1}};
    d.list3DObjects = {{0, 0, 0, "tower"}, {1, 1, 0, "shed"}, {2, 2, 0, "TOWER B"}, {3, 3, 0, "crane"}};
    // Keysite 0 names template 3, which this document does not have, so it can match by its own
    // line but not by a template's name.
    d.listKeysites = {{3, 1000.5f, -20}, {1, 5, 6}, {0, 7, 8}};
    d.listAirbases = {{250, 12.25f, "Tower field"}};
    d.listSAMs = {{0.1f, 7}};
    return d;
}

// Walks the whole range of entries and keeps the order ForEach gives, so comparing with a list
// checks the order of the matches as well as their content.
std::vector<TMatch> All(TFindIndex& index, const TFindResult& r)
{
    std::vector<TMatch> out;
    r.ForEach(0, index.Entries(), [&](size_t e) { out.push_back(index.At(e)); });
    return out;
}

TEST(FindText, FoldsCaseAndRunsOfBlanks)
{
    EXPECT_EQ(findtext::Folded("Template #  3"), "template # 3");
    EXPECT_EQ(findtext::Folded(" \t a\t\tB "), " a b ");
    // 0xD7 sits among the Latin-1 capitals; adding 0x20 to it, as for the letters, would give
    // 0xF7, the division sign.
    EXPECT_EQ(findtext::Folded("\xC9TAT\xD7"), "\xE9tat\xD7") << "Latin-1 letters fold, the multiplication sign not";
    // The length is passed because a string made from the bare literal would already stop at the
    // NUL.
    EXPECT_EQ(findtext::Folded(std::string("ab\0cd", 5)), "ab") << "a name ends at its NUL";
}

TEST(FindIndex, MatchesComeInTemplateKeysiteAirbaseSamOrder)
{
    const TMapLists d = Sample();
    TFindIndex index;
    index.Build(d);
    const TFindResult r = index.Search("TOWER");
    // Template 0 by its name, its objects 0 and 2 by theirs; keysite 2 by its
    // template's name; the airbase by its line.
    const std::vector<TMatch> expected {{A::Template, 0, -1}, {A::Object, 0, 0}, {A::Object, 0, 2},
                                        {A::Keysite, 2, -1},  {A::Airbase, 0, -1}};
    EXPECT_EQ(All(index, r), expected);
    EXPECT_EQ(r.Count(), expected.size());

    struct Case {
        const char* phrase;
        std::vector<TMatch> matches;
    };
    // A keysite is found by its template's names but not by its type: "12" gives template 0 and
    // not keysite 2, which stands on it. The north/base literal is in two pieces because b and a
    // are hex digits and would be read into the escape.
    const Case cases[] = {
        {"template # 3", {{A::Keysite, 0, -1}}},       // blank runs in the line count as one
        {"tower north", {{A::Template, 0, -1}, {A::Keysite, 2, -1}}},
        {"tower   NORTH", {{A::Template, 0, -1}, {A::Keysite, 2, -1}}},
        {"12", {{A::Template, 0, -1}, {A::Airbase, 0, -1}}}, // the type, and "12.250"
        {"x=0.100", {{A::Sam, 0, -1}}},
        {"depot", {{A::Template, 1, -1}, {A::Keysite, 1, -1}}},
        {"north\x01" "base", {}},                      // never from one name into the next
        {"crane", {{A::Object, 1, 0}}},
        {"z=-20.000", {{A::Keysite, 0, -1}}},
        {"", {}},
        {"nothing like it", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(All(index, index.Search(c.phrase)), c.matches) << c.phrase;
}

TEST(FindIndex, NextAndPreviousWrapAndRankCounts)
{
    TFindIndex index;
    index.Build(Sample());
    const TFindResult r = index.Search("tower");
    const size_t first = index.EntryOf({A::Template, 0, -1});
    const size_t airbase = index.EntryOf({A::Airbase, 0, -1});
    ASSERT_NE(airbase, TFindResult::kNone);
    // With true the search may stop at the given entry itself; with false it starts after it, so
    // the same entry leads on to object 0. The extra parentheses below keep the macro from
    // splitting the braces at their commas.
    EXPECT_EQ(r.Next(first, true), first);
    EXPECT_EQ(index.At(r.Next(first, false)), (TMatch {A::Object, 0, 0}));
    EXPECT_EQ(r.Next(airbase, false), first) << "wraps at the end";
    EXPECT_EQ(r.Previous(first), airbase) << "and at the start";
    // Ranks count from 1, so the last of the five matches has rank 5.
    EXPECT_EQ(r.Rank(first), 1u);
    EXPECT_EQ(r.Rank(airbase), 5u);
    // From a place that is no match: the first one after it.
    const size_t sam = index.EntryOf({A::Sam, 0, -1});
    // The SAM lies behind the last match, so the way forward wraps to the first.
    EXPECT_EQ(r.Next(sam, true), first);
    EXPECT_EQ(index.At(r.Next(index.EntryOf({A::Keysite, 0, -1}), true)), (TMatch {A::Keysite, 2, -1}));
    // A result without matches must answer kNone rather than go round in search of one.
    EXPECT_EQ(TFindResult().Next(0, true), TFindResult::kNone);
    EXPECT_EQ(index.EntryOf({A::Object, 1, 1}), TFindResult::kNone) << "template 1 has one object";
}

TEST(FindIndex, FollowsTheDocumentAndTheDecimalSeparator)
{
    TMapLists d = Sample();
    TFindIndex index;
    index.Build(d);
    EXPECT_EQ(index.Search("shed").Count(), 1u);
    // The document is changed in place and the same index object built again: the old name has to
    // disappear, not just the new one appear.
    d.list3DObjects[1].Name = "barn";
    d.listSAMs.push_back({1.5f, 2});
    index.Build(d);
    EXPECT_EQ(index.Search("shed").Count(), 0u);
    EXPECT_EQ(index.Search("barn").Count(), 1u);
    EXPECT_EQ(All(index, index.Search("x=1.500")), (std::vector<TMatch> {{A::Sam, 1, -1}}));
    // The separator is shared state outside the index. The document stays as it was, so the new
    // build differs by the separator alone, and the point is put back at the end for the tests
    // that follow.
    platform::SetDecimalSeparator(',');
    index.Build(d);
    EXPECT_EQ(index.Search("x=1.500").Count(), 0u);
    EXPECT_EQ(index.Search("x=1,500").Count(), 1u);
    platform::SetDecimalSeparator('.');
}

// The index against a plain search of every line, on random documents and
// phrases, typed one character at a time (each phrase narrows the last).
TEST(FindIndex, AgreesWithAPlainSearchOfEveryLine)
{
    // The fixed seed gives the same random numbers on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // Few characters, so that short phrases hit often: blanks for the folding of runs, Z and z for
    // case, and signs and a digit that also occur in the numbers and lines.
    const std::string letters = "ab #.1-Zz";
    auto word = [&] {
        std::string s;
        for (int i = pick(7); i > 0; --i)
            s += letters[size_t(pick(int(letters.size())))];
        return s;
    };
    for (int round = 0; round < 30; ++round) {
        TMapLists d;
        for (int t = pick(5); t > 0; --t) {
            // The first object is the count before this template's objects are added, so its run
            // starts exactly where the loop below appends them.
            d.listTemplates.push_back({pick(30) - 5, 1, 1, 1, word(), word(), word(), Count(d.list3DObjects), pick(4)});
            for (int k = 0; k < d.listTemplates.back().ObjectCount; ++k)
                d.list3DObjects.push_back({0, 0, 0, word()});
        }
        // Template numbers run from -1 to 4 while there are at most four templates, so some
        // keysites name none. Eighths are exact in a float and in three decimals.
        for (int i = pick(90); i > 0; --i)
            d.listKeysites.push_back({pick(6) - 1, float(pick(3000)) / 8, float(-pick(100))});
        for (int i = pick(10); i > 0; --i)
            d.listAirbases.push_back({float(pick(100)), 1.5f, word()});
        for (int i = pick(90); i > 0; --i)
            d.listSAMs.push_back({float(pick(1000)) / 4, 2});
        TFindIndex index;
        index.Build(d);
        const std::string full = word() + word() + word();
        // Entry n - 1 holds the answer for the first n characters, to compare with when the phrase
        // gets shorter again.
        std::vector<std::vector<TMatch>> typed;
        for (size_t n = 1; n <= full.size(); ++n) {
            // The plain search folds the phrase itself, while the index is handed the raw text and
            // must fold it on its own.
            const std::string phrase = findtext::Folded(full.substr(0, n));
            // An empty phrase would be found at place 0 of any text, so it is ruled out first.
            auto has = [&](const std::string& text) {
                return !phrase.empty() && findtext::Folded(text).find(phrase) != std::string::npos;
            };
            std::vector<TMatch> expected;
            for (int32_t t = 0; t < Count(d.listTemplates); ++t) {
                const TPopTemplate& p = d.listTemplates[size_t(t)];
                // Each field is searched by itself, so a phrase cannot match across the end of one
                // name and the start of the next.
                if (has(std::to_string(p.Type)) || has(p.AppObject) || has(p.BaseObject) || has(p.RouteObject))
                    expected.push_back({A::Template, t, -1});
                for (int32_t k = 0; k < p.ObjectCount; ++k)
                    if (has(d.list3DObjects[size_t(p.FirstObject + k)].Name.str()))
                        expected.push_back({A::Object, t, k});
            }
            for (int32_t i = 0; i < Count(d.listKeysites); ++i) {
                const TKeysitePlacement& k = d.listKeysites[size_t(i)];
                bool byName = false;
                // The range is checked before the template is read, since the random keysites may
                // point outside the list.
                if (k.Template >= 0 && k.Template < Count(d.listTemplates)) {
                    const TPopTemplate& p = d.listTemplates[size_t(k.Template)];
                    byName = has(p.AppObject) || has(p.BaseObject) || has(p.RouteObject);
                }
                if (has(KeysiteLine(i, k)) || byName)
                    expected.push_back({A::Keysite, i, -1});
            }
            for (int32_t i = 0; i < Count(d.listAirbases); ++i)
                if (has(AirbaseLine(i, d.listAirbases[size_t(i)])))
                    expected.push_back({A::Airbase, i, -1});
            for (int32_t i = 0; i < Count(d.listSAMs); ++i)
                if (has(SamLine(i, d.listSAMs[size_t(i)])))
                    expected.push_back({A::Sam, i, -1});
            const TFindResult r = index.Search(full.substr(0, n));
            ASSERT_EQ(All(index, r), expected) << "round " << round << " phrase '" << full.substr(0, n) << "'";
            ASSERT_EQ(r.Count(), expected.size());
            typed.push_back(expected);
        }
        // Back again, as backspace goes: from what was kept, or anew.
        for (size_t n = full.size(); n >= 1; --n)
            ASSERT_EQ(All(index, index.Search(full.substr(0, n))), typed[n - 1]) << "back to '" << full.substr(0, n) << "'";
    }
}

} // namespace
