// The command walk's Find, Copy, Cut, Paste and the map's group Delete.

#include "CommandWalk.h"

#include "ui/edit/EditCommands.h"
#include "ui/map/MapCanvas.h"
#include "ui/map/frmMap.h"

namespace cmdwalk {

namespace {

// The walk's own folding: letters to lower case, runs of blanks to one.
std::string Fold(const std::string& text)
{
    // A tab counts as a blank, so "A \t B" becomes "a b". Blanks at either end shrink to one but
    // are not trimmed, which lets a phrase ending in a blank still demand one in the text.
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (out.empty() || out.back() != ' ')
                out += ' ';
            continue;
        }
        // The cast is needed because tolower is undefined for negative values, which a plain char
        // above 127 may have.
        out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

constexpr std::array<const char*, 3> kBoxes {"lbKeysite", "lbAirbase", "lbSAM"};

} // namespace

// Lists each place where the phrase occurs: templates, each followed by its own objects, then
// keysites, airbases and SAMs. The order matters, since Observe takes the rank in the window's
// label as a position in this list.
std::vector<CommandWalk::Match> CommandWalk::Matches(const std::string& phrase) const
{
    using A = Match::Area;
    const std::string p = Fold(phrase);
    // An empty phrase matches nothing; without the test, find would report it at position 0 of
    // each text.
    auto has = [&](const std::string& text) { return !p.empty() && Fold(text).find(p) != std::string::npos; };
    const TMapLists& d = m_.doc;
    std::vector<Match> out;
    auto named = [&](const TPopTemplate& t) { return has(t.AppObject) || has(t.BaseObject) || has(t.RouteObject); };
    for (int32_t t = 0; t < Count(d.listTemplates); ++t) {
        const TPopTemplate& r = d.listTemplates[size_t(t)];
        if (has(std::to_string(r.Type)) || named(r))
            out.push_back({A::Template, t, -1});
        for (int32_t k = 0; k < r.ObjectCount; ++k)
            if (has(d.list3DObjects[size_t(r.FirstObject + k)].Name.str()))
                out.push_back({A::Object, t, k});
    }
    for (int32_t i = 0; i < Count(d.listKeysites); ++i) {
        const TKeysitePlacement& k = d.listKeysites[size_t(i)];
        // A keysite is also found by the names of its template. The range is tested first because
        // Template may point to no template at all.
        const bool byName = k.Template >= 0 && k.Template < Count(d.listTemplates)
            && named(d.listTemplates[size_t(k.Template)]);
        if (byName || has(KeysiteLine(i, k)))
            out.push_back({A::Keysite, i, -1});
    }
    for (int32_t i = 0; i < Count(d.listAirbases); ++i)
        if (has(AirbaseLine(i, d.listAirbases[size_t(i)])))
            out.push_back({A::Airbase, i, -1});
    for (int32_t i = 0; i < Count(d.listSAMs); ++i)
        if (has(SamLine(i, d.listSAMs[size_t(i)])))
            out.push_back({A::Sam, i, -1});
    return out;
}

// Checks the find label against Matches, then makes the found match the model's choice. The rank
// is read from the label, not predicted, because a search starts from where the user stands; only
// its range is tested here, and FindCommand checks the steps. Returns false when nothing was found
// or the label makes no sense.
bool CommandWalk::Observe(const std::string& phrase, int& rank)
{
    using A = Match::Area;
    const std::vector<Match> expected = Matches(phrase);
    const QString label = LabelText("lblFindCount");
    if (expected.empty()) {
        EXPECT_EQ(label, "No match") << phrase;
        rank = 0;
        return false;
    }
    const QStringList parts = label.split(" of ");
    EXPECT_EQ(parts.size(), 2) << label.toStdString();
    // EXPECT does not stop the method, so it has to leave before parts[1] is read.
    if (parts.size() != 2)
        return false;
    EXPECT_EQ(parts[1].toInt(), int(expected.size())) << "the count for '" << phrase << "'";
    rank = parts[0].toInt();
    EXPECT_TRUE(rank >= 1 && rank <= int(expected.size())) << label.toStdString();
    // Ranks count from 1, and the line below uses rank - 1 as an index.
    if (rank < 1 || rank > int(expected.size()))
        return false;
    // What showing that match does, as a user's choice of it.
    const Match& m = expected[size_t(rank - 1)];
    // Indexed by the area's number, so the names must stay in the order of Match::Area.
    static constexpr const char* kAreas[] = {"template", "object of template", "keysite", "airbase", "SAM"};
    Note(QString("      %1: %2 %3%4")
             .arg(label)
             .arg(kAreas[int(m.area)])
             .arg(m.index)
             .arg(m.line >= 0 ? QString(" line %1").arg(m.line) : QString()));
    switch (m.area) {
    case A::Template:
    case A::Object:
        // An object match shows its template first, because the line chosen next counts within
        // that template's list.
        m_.spin.Typed(QString::number(m.index));
        if (m.area == A::Object)
            m_.objSel = m.line;
        break;
    case A::Keysite:
        m_.keySel = m.index;
        // Choosing a keysite also brings its template into the spinner; airbases and SAMs touch
        // only their own selection.
        m_.spin.SetValue(m_.doc.listKeysites[size_t(m.index)].Template);
        break;
    case A::Airbase:
        m_.airSel = m.index;
        break;
    case A::Sam:
        m_.samSel = m.index;
        break;
    }
    // Kept for FindCommand, which decides by its area where the focus goes after Esc.
    lastFound_ = m;
    return true;
}

// Opens the find bar, types a phrase, steps through the matches and closes the bar. Observe has to
// follow each key that can move the window's choice, since it is what moves the model along.
void CommandWalk::FindCommand()
{
    // A phrase out of what the lists show: part of a line or a name, in
    // another case, with a blank doubled now and then.
    std::vector<std::string> texts;
    const TMapLists& d = m_.doc;
    for (const TPopTemplate& t : d.listTemplates)
        texts.insert(texts.end(), {std::to_string(t.Type), t.AppObject, t.BaseObject});
    for (const T3DObject& o : d.list3DObjects)
        texts.push_back(o.Name.str());
    for (int32_t i = 0; i < Count(d.listKeysites); ++i)
        texts.push_back(KeysiteLine(i, d.listKeysites[size_t(i)]));
    for (int32_t i = 0; i < Count(d.listSAMs); ++i)
        texts.push_back(SamLine(i, d.listSAMs[size_t(i)]));
    // Keeps the pool from being empty when the document is, and gives phrases that may match
    // nothing.
    texts.push_back("no such text");
    std::string source = texts[size_t(rng_.Pick(int(texts.size())))];
    // An empty name would leave no character to start from in the pick below.
    if (source.empty())
        source = "#";
    // The start lies inside the text, so the phrase has at least one character. substr cuts a
    // length that runs past the end: "SAM" from 2 with length 6 gives "M".
    const size_t from = size_t(rng_.Pick(int(source.size())));
    std::string phrase = source.substr(from, size_t(1 + rng_.Pick(6)));
    for (char& c : phrase)
        if (rng_.Chance(30))
            c = char(std::toupper(static_cast<unsigned char>(c)));
    // "a b" becomes "a  b"; Fold makes both the same, so the matches must not change.
    if (const size_t blank = phrase.find(' '); blank != std::string::npos && rng_.Chance(50))
        phrase.insert(blank, " ");
    Note(QString("Find '%1'").arg(QString::fromStdString(phrase)));

    // Saved before the bar takes the focus, for the case that the search ends without a match.
    const Focus before = m_.focus;
    m_.FocusTo(Focus::Other); // the bar's edit takes the focus
    NoModal([&] { QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : &window_,
                                     QKeySequence("Ctrl+F")); });
    auto* edit = Child<QLineEdit>(&window_, "edtFind");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), edit->text()) << "the last phrase, chosen, for typing over";
    bool found = false;
    int rank = 0;
    // The last phrase is searched again at once, from where the user stands.
    if (!edit->text().isEmpty())
        found = Observe(edit->text().toStdString(), rank);
    std::string typed;
    for (char c : phrase) {
        typed += c;
        QTest::keyClick(edit, c);
        // Each prefix is a search of its own: "abc" is checked as "a", "ab" and "abc", and the
        // choice may move each time.
        found = Observe(typed, rank);
    }
    // Stepping does not change the document, so one count serves the whole loop. The loop runs
    // only while something is found, which keeps the modulo below from dividing by zero.
    const int total = int(Matches(typed).size());
    for (int k = rng_.Pick(4); k > 0 && found; --k) {
        const bool back = rng_.Chance(40);
        const bool f3 = rng_.Chance(50);
        Note(QString("    %1%2").arg(back ? "Shift+" : "").arg(f3 ? "F3" : "Enter"));
        QTest::keyClick(edit, f3 ? Qt::Key_F3 : Qt::Key_Return, back ? Qt::ShiftModifier : Qt::NoModifier);
        // Ranks run from 1 to total. With 3 matches, next after 3 is 3 % 3 + 1 = 1, and previous
        // before 1 is (1 + 3 - 2) % 3 + 1 = 3. Adding total keeps the left side from going
        // negative.
        const int expected = back ? (rank + total - 2) % total + 1 : rank % total + 1;
        found = Observe(typed, rank);
        EXPECT_EQ(rank, expected) << (back ? "previous" : "next") << ", wrapping";
    }
    Note("    Esc");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(Child<QWidget>(&window_, "findBar")->isVisible());
    // A found keysite, airbase or SAM takes neither branch: the model's focus stays at Other.
    if (!found)
        m_.FocusTo(before); // back where the user was
    else if (lastFound_.area == Match::Area::Template || lastFound_.area == Match::Area::Object)
        m_.FocusTo(Focus::Objects); // the list of the found template
}

// Clicks a line of a kind that has records, presses the keys and keeps the same record in
// clipboard_ for a later Paste. With no placements in the document it adds one instead.
void CommandWalk::CopyOrCut(bool cut)
{
    // Collecting only kinds with records guarantees a line for the row pick.
    std::vector<Kind> kinds;
    for (Kind k : {Kind::Keysite, Kind::Airbase, Kind::Sam})
        if (Records(k) > 0)
            kinds.push_back(k);
    if (kinds.empty())
        return PlacementAdd();
    const Kind kind = kinds[size_t(rng_.Pick(int(kinds.size())))];
    const int row = rng_.Pick(Records(kind));
    Note(QString("%1 %2 line %3").arg(cut ? "Cut" : "Copy").arg(Info(kind).name).arg(row));
    TListBox* box = Box(Info(kind).box);
    if (kind == Kind::Keysite) {
        m_.ClickKeysiteLine(row);
    } else {
        m_.FocusTo(Focus::Other);
        Selection(kind) = row;
    }
    NoModal([&] { ClickLine(box, row); });
    NoModal([&] { QTest::keySequence(box, QKeySequence(cut ? "Ctrl+X" : "Ctrl+C")); });
    TMapLists clip;
    switch (kind) {
    case Kind::Keysite:
        // Copied before the erase, after which the row would hold the next record or none.
        clip.listKeysites.push_back(m_.doc.listKeysites[size_t(row)]);
        if (cut)
            m_.doc.listKeysites.erase(m_.doc.listKeysites.begin() + row);
        break;
    case Kind::Airbase:
        clip.listAirbases.push_back(m_.doc.listAirbases[size_t(row)]);
        if (cut)
            m_.doc.listAirbases.erase(m_.doc.listAirbases.begin() + row);
        break;
    case Kind::Sam:
        clip.listSAMs.push_back(m_.doc.listSAMs[size_t(row)]);
        if (cut)
            m_.doc.listSAMs.erase(m_.doc.listSAMs.begin() + row);
        break;
    }
    // Replaces the earlier clip as a whole, so a Paste brings only what was copied last.
    clipboard_ = std::move(clip);
    if (cut) {
        // After a cut no line of that kind is selected, although another record may have moved
        // into the row.
        Selection(kind) = -1;
        // Indexed by the kind's number, so the bits must stay in the order of Kind.
        const unsigned bits[] = {kListKeysites, kListAirbases, kListSams};
        view_ = {walk::StepView::Area::Group, -1, walk::StepView::Op::Delete, false, bits[int(kind)]};
    }
}

// Copies the shown template together with its objects; with no template shown it falls back to
// Copy.
void CommandWalk::CopyTemplate()
{
    if (m_.shown < 0)
        return Copy();
    Note(QString("Copy template %1").arg(m_.shown));
    NoModal([&] { window_.Commands().CopyTemplateAction()->trigger(); });
    TMapLists clip;
    const TPopTemplate& t = m_.doc.listTemplates[size_t(m_.shown)];
    clip.listTemplates.push_back(t);
    // The clip holds this template's objects alone, so its run starts at 0. A template with
    // FirstObject 5 and 2 objects takes document objects 5 and 6, which become 0 and 1 in the
    // clip.
    clip.listTemplates[0].FirstObject = 0;
    for (int32_t k = 0; k < t.ObjectCount; ++k)
        clip.list3DObjects.push_back(m_.doc.list3DObjects[size_t(t.FirstObject + k)]);
    clipboard_ = std::move(clip);
}

// Appends the clip's records to the model's lists. The box with the focus only receives the keys;
// the clip alone decides which lists grow.
void CommandWalk::Paste()
{
    const int list = rng_.Pick(3);
    Note(QString("Paste into %1").arg(kBoxes[size_t(list)]));
    TListBox* box = Box(kBoxes[size_t(list)]);
    m_.FocusTo(Focus::Other);
    box->setFocus(Qt::TabFocusReason);
    NoModal([&] { QTest::keySequence(box, QKeySequence("Ctrl+V")); });
    // Nothing has been copied yet: the message is expected, and the document and the view stay as
    // they are.
    if (!clipboard_) {
        expected_ << "Nothing pasted: the clipboard holds no map records.";
        return;
    }
    TMapLists& d = m_.doc;
    const TMapLists& clip = *clipboard_;
    unsigned lists = 0;
    // Taken before templates are appended, as it is the offset for the pasted keysites' template
    // numbers.
    const int32_t templatesBefore = Count(d.listTemplates);
    for (const TPopTemplate& t : clip.listTemplates) {
        TPopTemplate copy = t;
        // The objects go to the end of the document, so the run stays in one piece: with 7 objects
        // present, the pasted run starts at 7.
        copy.FirstObject = Count(d.list3DObjects);
        for (int32_t k = 0; k < t.ObjectCount; ++k)
            d.list3DObjects.push_back(clip.list3DObjects[size_t(t.FirstObject + k)]);
        d.listTemplates.push_back(copy);
        lists |= kListTemplates;
    }
    // Taken by value, because the number may be shifted and the clip must stay unchanged for
    // another Paste.
    for (TKeysitePlacement k : clip.listKeysites) {
        // A number that points into the clip's own templates follows them: with 3 templates before
        // the paste, clip template 0 becomes 3. In a clip without templates the number still means
        // the document's template and is kept.
        if (!clip.listTemplates.empty() && k.Template >= 0 && k.Template < Count(clip.listTemplates))
            k.Template += templatesBefore;
        d.listKeysites.push_back(k);
        lists |= kListKeysites;
    }
    for (const TAirbasePlacement& a : clip.listAirbases) {
        d.listAirbases.push_back(a);
        lists |= kListAirbases;
    }
    for (const TSamPlacement& s : clip.listSAMs) {
        d.listSAMs.push_back(s);
        lists |= kListSams;
    }
    view_ = {walk::StepView::Area::Group, -1, walk::StepView::Op::Add, false, lists};
    // Comes before the selections below, so that they have the last word.
    m_.ShowStep(view_, false);
    // The last pasted line of each list, as Add leaves it.
    if (!clip.listKeysites.empty())
        m_.keySel = Count(d.listKeysites) - 1;
    if (!clip.listAirbases.empty())
        m_.airSel = Count(d.listAirbases) - 1;
    if (!clip.listSAMs.empty())
        m_.samSel = Count(d.listSAMs) - 1;
}

// Shows a random set of placement kinds on the map, selects all and deletes, then clears the same
// lists in the model.
void CommandWalk::MapGroupDelete()
{
    std::array<bool, 3> shown {};
    // Drawn again until at least one kind is shown.
    while (!shown[0] && !shown[1] && !shown[2])
        shown = {rng_.Chance(60), rng_.Chance(60), rng_.Chance(60)};
    Note(QString("Map: Ctrl+A with%1%2%3 shown, Delete")
             .arg(shown[0] ? " keysites" : "")
             .arg(shown[1] ? " airbases" : "")
             .arg(shown[2] ? " SAMs" : ""));
    if (!window_.MapAction()->isChecked())
        window_.MapAction()->trigger();
    TfrmMap* map = window_.MapWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(map));
    // The window system activates a window in its own time, so the request is repeated until it
    // holds; the canvas needs an active window for its focus.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        map->activateWindow();
        return map->isActiveWindow();
    }));
    const std::array<const char*, 3> legend {"chbShowKeysites", "chbShowAirbases", "chbShowSams"};
    // Set before Ctrl+A, since only the shown kinds are expected to be chosen and deleted.
    for (size_t k = 0; k < 3; ++k)
        Child<QCheckBox>(map, legend[k])->setChecked(shown[k]);
    TMapCanvas* canvas = map->Canvas();
    canvas->setFocus();
    NoModal([&] {
        QTest::keyClick(canvas, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(canvas, Qt::Key_Delete);
    });
    // Ctrl+A that chooses one placement alone chooses its line as a click.
    const size_t chosen = (shown[0] ? m_.doc.listKeysites.size() : 0) + (shown[1] ? m_.doc.listAirbases.size() : 0)
        + (shown[2] ? m_.doc.listSAMs.size() : 0);
    // Must run before the lists are cleared, as it reads the keysite's template. The keysite goes,
    // but the template it brought into the spinner is still to be expected there.
    if (chosen == 1 && shown[0] && m_.doc.listKeysites.size() == 1) {
        m_.keySel = 0;
        m_.spin.SetValue(m_.doc.listKeysites[0].Template);
    }
    // A list that is shown but already empty adds no bit. If no bit is set, nothing was deleted,
    // and no step is recorded.
    unsigned lists = 0;
    if (shown[0] && !m_.doc.listKeysites.empty()) {
        m_.doc.listKeysites.clear();
        lists |= kListKeysites;
    }
    if (shown[1] && !m_.doc.listAirbases.empty()) {
        m_.doc.listAirbases.clear();
        lists |= kListAirbases;
    }
    if (shown[2] && !m_.doc.listSAMs.empty()) {
        m_.doc.listSAMs.clear();
        lists |= kListSams;
    }
    if (lists != 0) {
        view_ = {walk::StepView::Area::Group, -1, walk::StepView::Op::Delete, false, lists};
        m_.ShowStep(view_, false);
    }
    // Closed again; the user comes back to the main window.
    window_.MapAction()->trigger();
    // Later commands send their keys to the main window, so it has to be active again before this
    // one ends.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        window_.activateWindow();
        return window_.isActiveWindow();
    }));
}

} // namespace cmdwalk
