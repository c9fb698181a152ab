/*
 * Builds undoable edits of map records: deleting, moving and appending placements, and adding or
 * removing a template's objects. The functions that return a step make the change at once, and a
 * null result means there was nothing to do or the input was refused. A step's Swap() switches the
 * document between the states before and after the edit, so one method serves both Undo and Redo.
 * Steps find records by position, not identity, so Swap() must meet the lists as they stood right
 * after the edit or its last Swap(). The copy functions build small separate documents, which
 * RewireKeysites() and AppendRecords() fit into another one.
 */
#include "document/GroupSteps.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

constexpr TPlacementKind kKinds[] = {TPlacementKind::Keysite, TPlacementKind::Airbase, TPlacementKind::Sam};

const char* KindName(TPlacementKind kind)
{
    switch (kind) {
    case TPlacementKind::Keysite:
        return "keysite";
    case TPlacementKind::Airbase:
        return "airbase";
    case TPlacementKind::Sam:
        break;
    }
    return "SAM";
}

std::string Counted(size_t n, const char* one, const char* many)
{
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// Short strings live inside the string object, which sizeof already counts; an empty string's
// capacity shows how long that can be. Where it is 15, a capacity of 15 adds 0 and one of 30 adds
// 31, with the closing NUL.
size_t StringBytes(const std::string& s) { return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0; }
// These overloads report memory a record holds outside itself, for TTaken::Bytes(). A record type
// that gains a string or vector must count it here, or steps holding it will report too little.
size_t HeldBytes(const TKeysitePlacement&) { return 0; }
size_t HeldBytes(const TSamPlacement&) { return 0; }
size_t HeldBytes(const TAirbasePlacement& a) { return StringBytes(a.ObjectName); }

// Lists may be const or not, and fn must accept three different list types, hence the generic
// lambdas at the calls.
template <class Lists, class Fn>
void ForEachList(Lists& lists, Fn&& fn)
{
    fn(TPlacementKind::Keysite, lists.listKeysites);
    fn(TPlacementKind::Airbase, lists.listAirbases);
    fn(TPlacementKind::Sam, lists.listSAMs);
}

// ---------------------------------------------------------------- delete

// The records of one list that a delete took out, with their positions.
template <class Record>
struct TTaken {
    // Kept after Put(), because a redo takes the same positions again. They must be ascending,
    // distinct and inside the list; DeletePlacements() checks this through Inside().
    std::vector<int32_t> at; // ascending
    std::vector<Record> records;

    // Takes the records at `at` out of list in one pass.
    template <class List>
    void Take(List& list)
    {
        records.clear();
        records.reserve(at.size());
        if (at.empty())
            return;
        // Writing starts at the first gap, so no record is moved onto itself. From A B C D E with
        // positions 1 and 3, C goes to 1 and E to 2, and the two slots left at the end are erased.
        size_t write = size_t(at.front()), next = 0;
        for (size_t read = write; read < list.size(); ++read) {
            if (next < at.size() && read == size_t(at[next])) {
                records.push_back(std::move(list[read]));
                ++next;
            } else {
                list[write++] = std::move(list[read]);
            }
        }
        list.erase(list.begin() + std::ptrdiff_t(write), list.end());
    }

    // Puts them back where they were, in one pass from the end.
    template <class List>
    void Put(List& list)
    {
        if (at.empty())
            return;
        const size_t old = list.size();
        list.resize(old + records.size());
        size_t from = old, next = records.size();
        // Working from the end, no record is overwritten before it has moved. A C E with B and D
        // held for 1 and 3 grows to five slots: E goes to 4, D to 3, C to 2, B to 1. Records
        // before the first position never move.
        for (size_t to = list.size(); to-- > size_t(at.front());) {
            if (next > 0 && to == size_t(at[next - 1]))
                list[to] = std::move(records[--next]);
            else
                list[to] = std::move(list[--from]);
        }
        records.clear();
        // Frees the memory too, so that Bytes() falls while the records are in the document.
        records.shrink_to_fit();
    }

    size_t Bytes() const
    {
        size_t bytes = at.capacity() * sizeof(int32_t) + records.capacity() * sizeof(Record);
        for (const Record& r : records)
            bytes += HeldBytes(r);
        return bytes;
    }
};

// The constructor already deletes, so the first Swap() puts the records back. Between the two the
// records live here and not in the lists.
class TDeleteStep : public TEditStep {
public:
    TDeleteStep(TMapLists& lists, const TPlacementSet& set, std::string name)
        : name_(std::move(name))
    {
        keysites_.at = set.keysites;
        airbases_.at = set.airbases;
        sams_.at = set.sams;
        Take(lists);
    }

    TStepFocus Swap(TEditTarget target) override
    {
        if (inDocument_)
            Take(target.lists);
        else
            Put(target.lists);
        // Read after the switch, so !inDocument_ is true when the records have just been taken
        // out.
        TStepFocus focus {TStepFocus::TArea::Group, -1, !inDocument_, false, false};
        // The positions stay filled in both states, so undo and redo name the same lists.
        focus.lists = (keysites_.at.empty() ? 0 : kListKeysites) | (airbases_.at.empty() ? 0 : kListAirbases)
            | (sams_.at.empty() ? 0 : kListSams);
        return focus;
    }
    std::string Name() const override { return name_; }
    size_t Bytes() const override
    {
        return sizeof(*this) + name_.capacity() + keysites_.Bytes() + airbases_.Bytes() + sams_.Bytes();
    }

private:
    void Take(TMapLists& l)
    {
        keysites_.Take(l.listKeysites);
        airbases_.Take(l.listAirbases);
        sams_.Take(l.listSAMs);
        inDocument_ = false;
    }
    void Put(TMapLists& l)
    {
        keysites_.Put(l.listKeysites);
        airbases_.Put(l.listAirbases);
        sams_.Put(l.listSAMs);
        inDocument_ = true;
    }

    std::string name_;
    TTaken<TKeysitePlacement> keysites_;
    TTaken<TAirbasePlacement> airbases_;
    TTaken<TSamPlacement> sams_;
    bool inDocument_ = true; // the records are in their lists
};

// ---------------------------------------------------------------- move

// The positions a move did not leave in the document: swapped in and out.
struct TPositions {
    // The three vectors run in parallel: x[i] and z[i] belong to the record at position at[i].
    std::vector<int32_t> at;
    std::vector<float> x, z;

    template <class List>
    void Swap(List& list)
    {
        // Exchanging the values makes undo and redo the same operation and brings back the exact
        // old floats. Subtracting the offset would not: 16777216 + 1 rounds to 16777216 as a
        // float, and taking 1 away gives 16777215.
        for (size_t i = 0; i < at.size(); ++i) {
            auto& r = list[size_t(at[i])];
            std::swap(r.X, x[i]);
            std::swap(r.Z, z[i]);
        }
    }
    size_t Bytes() const { return at.capacity() * 4 + x.capacity() * 4 + z.capacity() * 4; }
};

// Holds the old coordinates while the move is in effect and the new ones while it is undone. The
// factory has already moved the records, so the constructor touches no list.
class TMoveStep : public TEditStep {
public:
    TMoveStep(std::string name, std::array<TPositions, 3> held)
        : name_(std::move(name))
        , held_(std::move(held))
    {
    }
    TStepFocus Swap(TEditTarget target) override
    {
        held_[0].Swap(target.lists.listKeysites);
        held_[1].Swap(target.lists.listAirbases);
        held_[2].Swap(target.lists.listSAMs);
        TStepFocus focus {TStepFocus::TArea::Group, -1, false, false, false};
        focus.lists = (held_[0].at.empty() ? 0 : kListKeysites) | (held_[1].at.empty() ? 0 : kListAirbases)
            | (held_[2].at.empty() ? 0 : kListSams);
        return focus;
    }
    std::string Name() const override { return name_; }
    size_t Bytes() const override
    {
        return sizeof(*this) + name_.capacity() + held_[0].Bytes() + held_[1].Bytes() + held_[2].Bytes();
    }

private:
    std::string name_;
    std::array<TPositions, 3> held_; // by kind
};

} // namespace

// Gives false, with out untouched, when the sum does not fit a float. Infinite and NaN values pass
// through unchanged and count as success, so one such record does not block moving a group.
bool ShiftedCoordinate(float value, float offset, float& out)
{
    // Returning early for offset 0 also keeps the bits of -0.0, which adding +0.0 would turn into
    // +0.0.
    if (offset == 0 || !std::isfinite(value)) {
        out = value;
        return true;
    }
    const double sum = double(value) + double(offset);
    // Written as a negation so that a NaN sum, from a NaN offset, is refused as well: a comparison
    // with NaN is false.
    if (!(std::fabs(sum) <= double(FLT_MAX)))
        return false;
    out = static_cast<float>(sum);
    return true;
}

namespace {

// ---------------------------------------------------------------- append

class TAppendStep : public TEditStep {
public:
    // The counts are taken before anything is added and mark where Cut() later separates the
    // appended records from the older ones.
    TAppendStep(TMapLists& lists, TMapLists records, std::string name)
        : name_(std::move(name))
        , templates_(Count(lists.listTemplates))
        , objects_(Count(lists.list3DObjects))
        , keysites_(Count(lists.listKeysites))
        , airbases_(Count(lists.listAirbases))
        , sams_(Count(lists.listSAMs))
        , held_(std::move(records))
    {
        // The runs follow each other after the last object, in template order.
        int32_t first = objects_;
        // Renumbers the runs for their new place. With 100 objects in the document and counts 3, 0
        // and 2, the runs start at 100, 103 and 103. This needs the given objects to lie without
        // gaps in the order of their templates.
        for (TPopTemplate& t : held_.listTemplates) {
            t.FirstObject = first;
            if (t.ObjectCount > 0)
                first += t.ObjectCount;
        }
        // Must be worked out before Put(), which empties held_.
        lists_ = (held_.listTemplates.empty() ? 0 : kListTemplates) | (held_.listKeysites.empty() ? 0 : kListKeysites)
            | (held_.listAirbases.empty() ? 0 : kListAirbases) | (held_.listSAMs.empty() ? 0 : kListSams);
        Put(lists);
    }

    TStepFocus Swap(TEditTarget target) override
    {
        if (inDocument_)
            Take(target.lists);
        else
            Put(target.lists);
        TStepFocus focus {TStepFocus::TArea::Group, -1, !inDocument_, false, false};
        focus.lists = lists_;
        return focus;
    }
    std::string Name() const override { return name_; }
    size_t Bytes() const override { return sizeof(*this) + name_.capacity() + heldBytes_; }

private:
    template <class List>
    static void Append(List& to, List& from)
    {
        to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
        // Assigning a new list releases the old one's memory, which clear() would keep; Put() can
        // then set heldBytes_ to 0.
        from = List();
    }
    // Takes everything from position at to the end, so records appended by later steps must have
    // been undone first.
    template <class List>
    static void Cut(List& from, int32_t at, List& to)
    {
        to.assign(std::make_move_iterator(from.begin() + at), std::make_move_iterator(from.end()));
        from.erase(from.begin() + at, from.end());
    }
    void Put(TMapLists& l)
    {
        Append(l.listTemplates, held_.listTemplates);
        Append(l.list3DObjects, held_.list3DObjects);
        Append(l.listKeysites, held_.listKeysites);
        Append(l.listAirbases, held_.listAirbases);
        Append(l.listSAMs, held_.listSAMs);
        inDocument_ = true;
        heldBytes_ = 0;
    }
    void Take(TMapLists& l)
    {
        Cut(l.listTemplates, templates_, held_.listTemplates);
        Cut(l.list3DObjects, objects_, held_.list3DObjects);
        Cut(l.listKeysites, keysites_, held_.listKeysites);
        Cut(l.listAirbases, airbases_, held_.listAirbases);
        Cut(l.listSAMs, sams_, held_.listSAMs);
        inDocument_ = false;
        // Counted once here, so that Bytes() need not walk the records whenever it is asked.
        heldBytes_ = HeldDocumentBytes(held_);
    }

    std::string name_;
    int32_t templates_, objects_, keysites_, airbases_, sams_; // the counts before
    TMapLists held_;                                          // the records while undone
    unsigned lists_ = 0;
    bool inDocument_ = false;
    size_t heldBytes_ = 0;
};

// Gives another step a new name and passes Swap() on to it. Bytes() adds the inner step's size to
// its own, and the inner step lives as long as this one.
class TRenamedStep : public TEditStep {
public:
    TRenamedStep(std::unique_ptr<TEditStep> step, std::string name)
        : step_(std::move(step))
        , name_(std::move(name))
    {
    }
    TStepFocus Swap(TEditTarget target) override { return step_->Swap(target); }
    std::string Name() const override { return name_; }
    size_t Bytes() const override { return sizeof(*this) + name_.capacity() + step_->Bytes(); }

private:
    std::unique_ptr<TEditStep> step_;
    std::string name_;
};

} // namespace

unsigned ListBit(TPlacementKind kind)
{
    switch (kind) {
    case TPlacementKind::Keysite:
        return kListKeysites;
    case TPlacementKind::Airbase:
        return kListAirbases;
    case TPlacementKind::Sam:
        break;
    }
    return kListSams;
}

std::vector<int32_t>& TPlacementSet::Of(TPlacementKind kind)
{
    return kind == TPlacementKind::Keysite ? keysites : kind == TPlacementKind::Airbase ? airbases : sams;
}

const std::vector<int32_t>& TPlacementSet::Of(TPlacementKind kind) const
{
    return kind == TPlacementKind::Keysite ? keysites : kind == TPlacementKind::Airbase ? airbases : sams;
}

// Sorted without equal neighbours means strictly ascending, so only the first and last positions
// need a range check. {2, 2} is refused, and so is {1, 5} for a list of 5. Both TTaken and the
// unchecked indexing of the moves rely on this.
bool TPlacementSet::Inside(const TMapLists& lists) const
{
    auto inside = [](const std::vector<int32_t>& at, int32_t count) {
        return std::is_sorted(at.begin(), at.end()) && std::adjacent_find(at.begin(), at.end()) == at.end()
            && (at.empty() || (at.front() >= 0 && at.back() < count));
    };
    return inside(keysites, Count(lists.listKeysites)) && inside(airbases, Count(lists.listAirbases))
        && inside(sams, Count(lists.listSAMs));
}

// One placement is named by kind and zero-based position, such as "SAM 7"; otherwise the total is
// given, such as "4 placements".
std::string PlacementsName(const TPlacementSet& set)
{
    if (set.Size() == 1)
        for (TPlacementKind kind : kKinds)
            if (!set.Of(kind).empty())
                return std::string(KindName(kind)) + ' ' + std::to_string(set.Of(kind).front());
    return Counted(set.Size(), "placement", "placements");
}

// Refuses an empty set or one that does not fit the lists before anything is touched. The name is
// made from the positions as they were before the delete.
std::unique_ptr<TEditStep> DeletePlacements(TMapLists& lists, const TPlacementSet& set, const std::string& verb)
{
    if (set.Empty() || !set.Inside(lists))
        return nullptr;
    return std::make_unique<TDeleteStep>(lists, set, verb + ' ' + PlacementsName(set));
}

// Indexes the lists without a check, so the set must have passed Inside() first.
bool MoveLeavesFloatRange(const TMapLists& lists, const TPlacementSet& set, float dx, float dz)
{
    bool leaves = false;
    ForEachList(lists, [&](TPlacementKind kind, const auto& list) {
        float ignored = 0;
        for (int32_t i : set.Of(kind))
            if (!ShiftedCoordinate(list[size_t(i)].X, dx, ignored) || !ShiftedCoordinate(list[size_t(i)].Z, dz, ignored))
                leaves = true;
    });
    return leaves;
}

std::unique_ptr<TEditStep> MovePlacements(TMapLists& lists, const TPlacementSet& set, float dx, float dz,
                                          const std::string& verb)
{
    // The order matters: Inside() guards the indexing done by the range check, and the range check
    // runs over the whole set before the first record moves. One record that would leave the float
    // range therefore stops the move for the whole group.
    if (set.Empty() || !set.Inside(lists) || (dx == 0 && dz == 0) || MoveLeavesFloatRange(lists, set, dx, dz))
        return nullptr;
    std::array<TPositions, 3> held;
    bool changed = false;
    ForEachList(lists, [&](TPlacementKind kind, auto& list) {
        // The kind's number is the index, so the enum's values must match the order in
        // TMoveStep::Swap(): keysites 0, airbases 1, SAMs 2.
        TPositions& p = held[size_t(kind)];
        const std::vector<int32_t>& at = set.Of(kind);
        p.at = at;
        p.x.reserve(at.size());
        p.z.reserve(at.size());
        for (int32_t i : at) {
            auto& r = list[size_t(i)];
            float x = 0, z = 0;
            // The result can be ignored because the range check above has already passed for these
            // very values.
            ShiftedCoordinate(r.X, dx, x);
            ShiftedCoordinate(r.Z, dz, z);
            p.x.push_back(r.X);
            p.z.push_back(r.Z);
            // Compares bits, not values: a NaN differs from itself under != and would count as a
            // change although it was left alone.
            changed = changed || std::bit_cast<uint32_t>(x) != std::bit_cast<uint32_t>(r.X)
                || std::bit_cast<uint32_t>(z) != std::bit_cast<uint32_t>(r.Z);
            r.X = x;
            r.Z = z;
        }
    });
    // An offset too small for the floats involved changes nothing, as with 16777216 + 1, and makes
    // no step that would undo to the same picture.
    if (!changed) {
        for (TPlacementKind kind : kKinds)
            held[size_t(kind)].at.clear(); // nothing to swap back
        return nullptr;
    }
    return std::make_unique<TMoveStep>(verb + ' ' + PlacementsName(set), std::move(held));
}

// Positions are not checked, so the set must fit the lists. Copied keysites keep the template
// numbers of the source document, and the templates they name are not copied along.
TMapLists CopyPlacements(const TMapLists& lists, const TPlacementSet& set)
{
    TMapLists out;
    for (int32_t i : set.keysites)
        out.listKeysites.push_back(lists.listKeysites[size_t(i)]);
    for (int32_t i : set.airbases)
        out.listAirbases.push_back(lists.listAirbases[size_t(i)]);
    for (int32_t i : set.sams)
        out.listSAMs.push_back(lists.listSAMs[size_t(i)]);
    return out;
}

// The copy starts its object list at 0, so the run is renumbered to match. The index must be
// valid, as it is not checked here.
TMapLists TemplateAsDocument(const TMapLists& lists, int32_t index)
{
    TMapLists out;
    const TPopTemplate& t = lists.listTemplates[size_t(index)];
    out.listTemplates.push_back(t);
    out.listTemplates.back().FirstObject = 0;
    // An empty template may carry any FirstObject, so it is not used to form an iterator.
    if (t.ObjectCount > 0) {
        const auto first = lists.list3DObjects.begin() + t.FirstObject;
        out.list3DObjects.assign(first, first + t.ObjectCount);
    }
    return out;
}

// Lines count from the start of the template's run, and those outside it are skipped. The copies
// follow the order of lines, repeats included.
TMapLists CopyObjects(const TMapLists& lists, int32_t index, const std::vector<int32_t>& lines)
{
    TMapLists out;
    const TPopTemplate& t = lists.listTemplates[size_t(index)];
    for (int32_t k : lines)
        if (k >= 0 && k < t.ObjectCount)
            out.list3DObjects.push_back(lists.list3DObjects[size_t(t.FirstObject + k)]);
    // A default template that carries nothing but the count, so that the copied objects belong to
    // a run.
    TPopTemplate bare;
    bare.ObjectCount = Count(out.list3DObjects);
    out.listTemplates.push_back(bare);
    return out;
}

// Must run before the records join lists, as it needs the template count from before. With 10
// templates there and 2 given, a keysite's template 1 becomes 11, 5 keeps naming the document's
// own template 5, and 30 names none and is counted in the result.
int32_t RewireKeysites(const TMapLists& lists, TMapLists& records)
{
    // Held in 64 bits so that before + given cannot overflow in the comparison.
    const int64_t before = Count(lists.listTemplates), given = Count(records.listTemplates);
    int32_t unnamed = 0;
    for (TKeysitePlacement& k : records.listKeysites) {
        if (given > 0 && k.Template >= 0 && k.Template < given)
            k.Template = int32_t(k.Template + before);
        if (k.Template < 0 || k.Template >= before + given)
            ++unnamed;
    }
    return unnamed;
}

std::unique_ptr<TEditStep> AppendRecords(TMapLists& lists, TMapLists records, const std::string& verb)
{
    const size_t templates = records.listTemplates.size();
    const size_t placements = records.listKeysites.size() + records.listAirbases.size() + records.listSAMs.size();
    // Objects alone are not enough: without a template no run would refer to them.
    if (templates == 0 && placements == 0)
        return nullptr;
    std::string name;
    if (templates == 0 && placements == 1) {
        for (TPlacementKind kind : kKinds) {
            // The current length of the list is the position the single new record will get, so
            // with 12 SAMs present the name ends in "SAM 12".
            const int32_t before = kind == TPlacementKind::Keysite ? Count(lists.listKeysites)
                : kind == TPlacementKind::Airbase                  ? Count(lists.listAirbases)
                                                                   : Count(lists.listSAMs);
            const size_t given = kind == TPlacementKind::Keysite ? records.listKeysites.size()
                : kind == TPlacementKind::Airbase                ? records.listAirbases.size()
                                                                 : records.listSAMs.size();
            if (given == 1)
                name = std::string(KindName(kind)) + ' ' + std::to_string(before);
        }
    } else {
        // Gives texts such as "2 templates and 3 placements", leaving out the part that is zero.
        if (templates > 0)
            name = Counted(templates, "template", "templates");
        if (placements > 0)
            name += (name.empty() ? "" : " and ") + Counted(placements, "placement", "placements");
    }
    return std::make_unique<TAppendStep>(lists, std::move(records), verb + ' ' + name);
}

std::unique_ptr<TEditStep> AppendObjects(TMapLists& lists, int32_t index, std::vector<T3DObject> objects,
                                         const std::string& name)
{
    if (objects.empty() || index < 0 || index >= Count(lists.listTemplates))
        return nullptr;
    // The earlier state must be copied before the run moves or grows, because the step gets it as
    // what to return to.
    TTemplateState before = CopyTemplate(lists, index);
    TPopTemplate& t = lists.listTemplates[size_t(index)];
    if (t.ObjectCount > 0)
        MoveRunToEnd(lists, index);
    else {
        // An empty run may start anywhere, so it is placed at the end of the list, where the new
        // objects will follow.
        t.FirstObject = Count(lists.list3DObjects);
        t.ObjectCount = 0;
    }
    // Counted before the objects are moved from. The insert below goes to the end of the list,
    // which continues this template's run only because that run is last.
    t.ObjectCount += Count(objects);
    lists.list3DObjects.insert(lists.list3DObjects.end(), std::make_move_iterator(objects.begin()),
                               std::make_move_iterator(objects.end()));
    return Renamed(TemplateEdited(index, std::move(before)), name);
}

// line counts within the template's run and not in the whole object list. A bad index or line
// gives null with nothing changed.
std::unique_ptr<TEditStep> DeleteObjectLine(TMapLists& lists, int32_t index, int32_t line, const std::string& name)
{
    if (index < 0 || index >= Count(lists.listTemplates))
        return nullptr;
    if (line < 0 || line >= lists.listTemplates[size_t(index)].ObjectCount)
        return nullptr;
    TTemplateState before = CopyTemplate(lists, index);
    // With the run last in the list, the erase below shifts only objects of this same template,
    // and no other template's FirstObject goes stale.
    MoveRunToEnd(lists, index);
    TPopTemplate& t = lists.listTemplates[size_t(index)];
    lists.list3DObjects.erase(lists.list3DObjects.begin() + t.FirstObject + line);
    --t.ObjectCount;
    return Renamed(TemplateEdited(index, std::move(before)), name);
}

std::unique_ptr<TEditStep> Renamed(std::unique_ptr<TEditStep> step, std::string name)
{
    // Passing null through lets a caller wrap another function's result without testing it first.
    if (!step)
        return nullptr;
    return std::make_unique<TRenamedStep>(std::move(step), std::move(name));
}
