/*
 * Builds the steps that undo and redo turn around, and keeps them in a bounded list. A step is
 * made for a change the document already holds or, for a delete, while the change is carried out;
 * from then on each Swap trades the step's side with the document's. Steps find records by index,
 * so they fit the document only when turned around in strict order. The history keeps that order
 * through done_, and steps_, clean_, done_ and bytes_ must change together whenever a step comes
 * or goes.
 */
#include "document/EditHistory.h"

#include "document/Relocate.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// A capacity beyond that of an empty string means the text has a heap block of its own; the extra
// byte is the terminator.
size_t StringBytes(const std::string& s)
{
    // Short names live inside the string object (counted with the record).
    return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
}

// These overloads count just the memory outside a record, whose own size comes from sizeof or a
// list's capacity. A record type that gains a string must count it here, or the budget misses it.
size_t HeldBytes(const TPopTemplate& t)
{
    return StringBytes(t.AppObject) + StringBytes(t.BaseObject) + StringBytes(t.RouteObject);
}
size_t HeldBytes(const T3DObject& o) { return o.Name.HeapBytes(); }
size_t HeldBytes(const TAirbasePlacement& a) { return StringBytes(a.ObjectName); }
size_t HeldBytes(const TKeysitePlacement&) { return 0; }
size_t HeldBytes(const TSamPlacement&) { return 0; }

// Takes the run of template `index` out of list3DObjects. The other non-empty
// runs behind it move down, as MoveRunToEnd and the erase of the run leave
// them; runs that are empty keep their FirstObject, as there.
std::vector<T3DObject> TakeRun(TMapLists& lists, int32_t index)
{
    const TPopTemplate& t = lists.listTemplates[size_t(index)];
    const int32_t n = t.ObjectCount;
    const int32_t f = t.FirstObject;
    if (n <= 0)
        return {};
    std::vector<T3DObject> run = relocate::TakeRun(lists.list3DObjects, size_t(f), size_t(n));
    // With runs at 0 (3 objects), 3 (2) and 5 (4), taking the middle one moves the last to 3. The
    // taken template keeps its own FirstObject, which PutRun needs later.
    for (int32_t u = 0; u < Count(lists.listTemplates); ++u) {
        TPopTemplate& other = lists.listTemplates[size_t(u)];
        if (u != index && other.ObjectCount > 0 && other.FirstObject > f)
            other.FirstObject -= n;
    }
    return run;
}

// The reverse of TakeRun: template `index` already holds its record, whose
// FirstObject says where its run goes back.
void PutRun(TMapLists& lists, int32_t index, std::vector<T3DObject>& run)
{
    const TPopTemplate& t = lists.listTemplates[size_t(index)];
    const int32_t n = t.ObjectCount;
    const int32_t f = t.FirstObject;
    if (n > 0) {
        // The test is >= here but > in TakeRun: once the run is out, the one that followed it
        // starts exactly at f. Putting 2 objects back at 3 moves that run from 3 to 5.
        for (int32_t u = 0; u < Count(lists.listTemplates); ++u) {
            TPopTemplate& other = lists.listTemplates[size_t(u)];
            if (u != index && other.ObjectCount > 0 && other.FirstObject >= f)
                other.FirstObject += n;
        }
        relocate::PutRun(lists.list3DObjects, size_t(f), run);
    }
    run.clear();
    run.shrink_to_fit();
}

size_t StateBytes(const TTemplateState& s)
{
    size_t bytes = HeldBytes(s.record) + s.run.capacity() * sizeof(T3DObject);
    for (const T3DObject& o : s.run)
        bytes += HeldBytes(o);
    return bytes;
}

// ---------------------------------------------------------------- templates

class TTemplateStep : public TEditStep {
public:
    enum class TOp { Add, Edit, Delete };

    // The two parts give the state of the step: both for an edit, inDocument alone for a done add
    // or an undone delete, held alone for an undone add or a done delete.
    TTemplateStep(TOp op, int32_t index, std::optional<TTemplateState> held, bool inDocument)
        : op_(op)
        , index_(index)
        , held_(std::move(held))
        , inDocument_(inDocument)
    {
    }

    // Takes the document's state out, puts the held one in, then keeps what was taken as the new
    // held state. With one side missing this becomes a plain removal or insertion, which the next
    // call reverses.
    TStepFocus Swap(TEditTarget target) override
    {
        TMapLists& lists = target.lists;
        auto& templates = lists.listTemplates;
        const bool renumber = op_ == TOp::Delete;

        if (inDocument_ && held_ && SameRunPlace(templates[size_t(index_)], held_->record)) {
            // Only the objects changed in place: no other run moves.
            TPopTemplate& t = templates[size_t(index_)];
            // The pairwise swap relies on held_->run being exactly as long as the ObjectCount that
            // both records share.
            std::swap_ranges(held_->run.begin(), held_->run.end(), lists.list3DObjects.begin() + t.FirstObject);
            std::swap(t, held_->record);
            return Focus(renumber);
        }

        std::optional<TTemplateState> out;
        if (inDocument_) {
            TTemplateState s;
            // TakeRun reads start and count from the record in the list, so it must run before
            // that record is moved out.
            s.run = TakeRun(lists, index_);
            s.record = std::move(templates[size_t(index_)]);
            out = std::move(s);
            // For an edit the moved-from slot stays in the list, so other templates keep their
            // index and the held record can fill it below.
            if (!held_) {
                templates.erase(templates.begin() + index_);
                // After template 4 is erased, a keysite that named 5 must name 4; the undo below
                // turns that 4 into 5 again.
                if (renumber)
                    lists.listKeysites.ForEachRun([this](TKeysitePlacement* k, TKeysitePlacement* end) {
                        for (; k != end; ++k)
                            if (k->Template > index_)
                                --k->Template;
                    });
            }
        }
        if (held_) {
            if (inDocument_) {
                templates[size_t(index_)] = std::move(held_->record);
            } else {
                // No keysite names the deleted template, so those at or
                // above its number are exactly the ones the delete lowered.
                if (renumber)
                    lists.listKeysites.ForEachRun([this](TKeysitePlacement* k, TKeysitePlacement* end) {
                        for (; k != end; ++k)
                            if (k->Template >= index_)
                                ++k->Template;
                    });
                templates.insert(templates.begin() + index_, std::move(held_->record));
            }
            // PutRun reads the place from the record, which must therefore be in its slot by now.
            // Say an edit left A with 4 objects at 3, behind B with 3 at 0, and the held A has 2
            // at 0: TakeRun leaves B at 0, PutRun moves it to 2.
            PutRun(lists, index_, held_->run);
        }
        // Moving the contents out of held_ leaves has_value() true, so this still tells whether a
        // state went in; the next line overwrites it.
        inDocument_ = held_.has_value();
        held_ = std::move(out);
        return Focus(renumber);
    }

    std::string Name() const override
    {
        const char* verb = op_ == TOp::Add ? "Add" : op_ == TOp::Edit ? "Edit" : "Delete";
        return std::string(verb) + " template " + std::to_string(index_);
    }

    size_t Bytes() const override { return sizeof(*this) + (held_ ? StateBytes(*held_) : 0); }

private:
    static bool SameRunPlace(const TPopTemplate& a, const TPopTemplate& b)
    {
        return a.ObjectCount > 0 && a.ObjectCount == b.ObjectCount && a.FirstObject == b.FirstObject;
    }
    TStepFocus Focus(bool renumber) const
    {
        return {TStepFocus::TArea::Template, index_, !inDocument_, renumber, false};
    }

    TOp op_;
    int32_t index_;
    std::optional<TTemplateState> held_; // the state the document does not hold
    bool inDocument_;                    // whether the document holds template index_ of this step
};

// ---------------------------------------------------------------- placements

template <class Record>
struct PlacementTraits;
template <>
struct PlacementTraits<TKeysitePlacement> {
    static constexpr const char* kName = "keysite";
    static constexpr TStepFocus::TArea kArea = TStepFocus::TArea::Keysite;
    static auto& List(TMapLists& l) { return l.listKeysites; }
};
template <>
struct PlacementTraits<TAirbasePlacement> {
    static constexpr const char* kName = "airbase";
    static constexpr TStepFocus::TArea kArea = TStepFocus::TArea::Airbase;
    static auto& List(TMapLists& l) { return l.listAirbases; }
};
template <>
struct PlacementTraits<TSamPlacement> {
    static constexpr const char* kName = "SAM";
    static constexpr TStepFocus::TArea kArea = TStepFocus::TArea::Sam;
    static auto& List(TMapLists& l) { return l.listSAMs; }
};

enum class TPlacementOp { Add, Edit, Move, Delete };

// An Edit or Move holds a record throughout. An Add or Delete holds one just while the record is
// out of the list, so held_ tells Swap which way to go.
template <class Record>
class TPlacementStep : public TEditStep {
    using Traits = PlacementTraits<Record>;

public:
    TPlacementStep(TPlacementOp op, int32_t index, std::optional<Record> held)
        : op_(op)
        , index_(index)
        , held_(std::move(held))
    {
    }

    TStepFocus Swap(TEditTarget target) override
    {
        auto& list = Traits::List(target.lists);
        if (op_ == TPlacementOp::Edit || op_ == TPlacementOp::Move) {
            std::swap(list[size_t(index_)], *held_);
        } else if (held_) {
            list.insert(list.begin() + index_, std::move(*held_));
            // A moved-from optional still has a value; without the reset the next Swap would
            // insert again instead of taking the record out.
            held_.reset();
        } else {
            held_ = std::move(list[size_t(index_)]);
            list.erase(list.begin() + index_);
        }
        const bool removed = held_ && (op_ == TPlacementOp::Add || op_ == TPlacementOp::Delete);
        return {Traits::kArea, index_, removed, false, false};
    }

    std::string Name() const override
    {
        static constexpr const char* kVerbs[] = {"Add", "Edit", "Move", "Delete"};
        return std::string(kVerbs[int(op_)]) + " " + Traits::kName + " " + std::to_string(index_);
    }

    size_t Bytes() const override { return sizeof(*this) + (held_ ? HeldBytes(*held_) : 0); }

private:
    TPlacementOp op_;
    int32_t index_;
    std::optional<Record> held_; // the record the document does not hold
};

template <class Record>
std::unique_ptr<TEditStep> TakePlacement(TMapLists& lists, int32_t index)
{
    auto& list = PlacementTraits<Record>::List(lists);
    Record record = std::move(list[size_t(index)]);
    list.erase(list.begin() + index);
    return std::make_unique<TPlacementStep<Record>>(TPlacementOp::Delete, index, std::move(record));
}

// ---------------------------------------------------------------- variant, document

class TVariantStep : public TEditStep {
public:
    // held_ trades places with the document's variant on each Swap; switchedTo_ stays fixed, so
    // undo and redo show the same name.
    TVariantStep(int32_t held, int32_t switchedTo)
        : held_(held)
        , switchedTo_(switchedTo)
    {
    }
    TStepFocus Swap(TEditTarget target) override
    {
        std::swap(target.routeFormat, held_);
        return {TStepFocus::TArea::Variant, -1, false, false, false};
    }
    std::string Name() const override { return switchedTo_ != 0 ? "Switch to MIRO" : "Switch to TAVA"; }
    size_t Bytes() const override { return sizeof(*this); }

private:
    int32_t held_;
    int32_t switchedTo_;
};

class TDocumentStep : public TEditStep {
public:
    // heldBytes_ is computed from the member held_, not from the moved-from parameter, which works
    // because held_ is declared, and so initialised, before it.
    TDocumentStep(std::string name, TMapLists held, int32_t routeFormat, std::string fileName, bool byNew,
                  TDocumentOrigin origin)
        : name_(std::move(name))
        , held_(std::move(held))
        , routeFormat_(routeFormat)
        , fileName_(std::move(fileName))
        , origin_(std::move(origin))
        , byNew_(byNew)
        , heldBytes_(HeldDocumentBytes(held_))
    {
    }
    TStepFocus Swap(TEditTarget target) override
    {
        // Moves only: the lists trade their storage, nothing is copied.
        std::swap(target.lists, held_);
        std::swap(target.routeFormat, routeFormat_);
        std::swap(target.fileName, fileName_);
        if (target.origin)
            std::swap(*target.origin, origin_);
        heldBytes_ = HeldDocumentBytes(held_);
        done_ = !done_;
        // done_ has just been flipped, so emptiedByNew is true after the redo of a New and false
        // after its undo.
        return {TStepFocus::TArea::Document, -1, false, false, byNew_ && done_};
    }
    std::string Name() const override { return name_; }
    // Uses the cached heldBytes_, as counting the names walks the whole map. The path in origin_
    // is not counted, so FileRewritten can replace that stamp without upsetting the history's
    // bytes_.
    size_t Bytes() const override { return sizeof(*this) + name_.capacity() + fileName_.capacity() + heldBytes_; }
    bool ReplacesDocument() const override { return true; }
    TDocumentOrigin* HeldOrigin() override { return &origin_; }
    // Only for a step that has left the history.
    TMapLists& Held() { return held_; }

private:
    std::string name_;
    TMapLists held_;
    int32_t routeFormat_;
    std::string fileName_;
    TDocumentOrigin origin_;
    bool byNew_;
    bool done_ = true;
    size_t heldBytes_;
};

} // namespace

// ---------------------------------------------------------------- makers

TTemplateState CopyTemplate(const TMapLists& lists, int32_t index)
{
    TTemplateState s;
    s.record = lists.listTemplates[size_t(index)];
    if (s.record.ObjectCount > 0) {
        const auto first = lists.list3DObjects.begin() + s.record.FirstObject;
        s.run.assign(first, first + s.record.ObjectCount);
    }
    return s;
}

bool SameTemplate(const TMapLists& lists, int32_t index, const TTemplateState& state)
{
    if (index < 0 || index >= Count(lists.listTemplates))
        return false;
    const TPopTemplate& t = lists.listTemplates[size_t(index)];
    if (!SameRecord(t, state.record))
        return false;
    if (t.ObjectCount <= 0)
        return true;
    const auto first = lists.list3DObjects.begin() + t.FirstObject;
    // The four-iterator form gives false when the state's run has another length, rather than
    // reading past its end.
    return std::equal(first, first + t.ObjectCount, state.run.begin(), state.run.end(),
                      [](const T3DObject& a, const T3DObject& b) { return SameRecord(a, b); });
}

std::unique_ptr<TEditStep> TemplateEdited(int32_t index, TTemplateState before)
{
    return std::make_unique<TTemplateStep>(TTemplateStep::TOp::Edit, index, std::move(before), true);
}

// Nothing is held yet: the first undo takes the template and its run out of the document into the
// step.
std::unique_ptr<TEditStep> TemplateAdded(int32_t index)
{
    return std::make_unique<TTemplateStep>(TTemplateStep::TOp::Add, index, std::nullopt, true);
}

std::unique_ptr<TEditStep> DeleteTemplate(TMapLists& lists, int32_t index)
{
    // Built as a delete not yet carried out, with the template still in the document; the Swap
    // below then deletes through the same code as a later redo.
    auto step = std::make_unique<TTemplateStep>(TTemplateStep::TOp::Delete, index, std::nullopt, true);
    int32_t routeFormat = 0; // not touched by a template step
    std::string fileName;
    step->Swap({lists, routeFormat, fileName});
    return step;
}

std::unique_ptr<TEditStep> PlacementAdded(TPlacementKind kind, int32_t index)
{
    switch (kind) {
    case TPlacementKind::Keysite:
        return std::make_unique<TPlacementStep<TKeysitePlacement>>(TPlacementOp::Add, index, std::nullopt);
    case TPlacementKind::Airbase:
        return std::make_unique<TPlacementStep<TAirbasePlacement>>(TPlacementOp::Add, index, std::nullopt);
    case TPlacementKind::Sam:
        break;
    }
    return std::make_unique<TPlacementStep<TSamPlacement>>(TPlacementOp::Add, index, std::nullopt);
}

std::unique_ptr<TEditStep> PlacementEdited(int32_t index, const TKeysitePlacement& before, bool move)
{
    return std::make_unique<TPlacementStep<TKeysitePlacement>>(move ? TPlacementOp::Move : TPlacementOp::Edit, index,
                                                               before);
}
std::unique_ptr<TEditStep> PlacementEdited(int32_t index, const TAirbasePlacement& before, bool move)
{
    return std::make_unique<TPlacementStep<TAirbasePlacement>>(move ? TPlacementOp::Move : TPlacementOp::Edit, index,
                                                               before);
}
std::unique_ptr<TEditStep> PlacementEdited(int32_t index, const TSamPlacement& before, bool move)
{
    return std::make_unique<TPlacementStep<TSamPlacement>>(move ? TPlacementOp::Move : TPlacementOp::Edit, index,
                                                           before);
}

std::unique_ptr<TEditStep> DeletePlacement(TMapLists& lists, TPlacementKind kind, int32_t index)
{
    switch (kind) {
    case TPlacementKind::Keysite:
        return TakePlacement<TKeysitePlacement>(lists, index);
    case TPlacementKind::Airbase:
        return TakePlacement<TAirbasePlacement>(lists, index);
    case TPlacementKind::Sam:
        break;
    }
    return TakePlacement<TSamPlacement>(lists, index);
}

std::unique_ptr<TEditStep> VariantSwitched(int32_t previousRouteFormat, int32_t newRouteFormat)
{
    return std::make_unique<TVariantStep>(previousRouteFormat, newRouteFormat);
}

std::unique_ptr<TEditStep> ReplacedDocument(std::string name, TMapLists previous, int32_t routeFormat,
                                            std::string fileName, bool byNew, TDocumentOrigin origin)
{
    return std::make_unique<TDocumentStep>(std::move(name), std::move(previous), routeFormat, std::move(fileName),
                                           byNew, std::move(origin));
}

// Capacities count rather than sizes, since a cleared list still occupies its block; MakeRoom
// compares these figures to find the largest storage.
size_t DocumentBytes(const TMapLists& l)
{
    return l.listTemplates.capacity() * sizeof(TPopTemplate) + l.list3DObjects.capacity() * sizeof(T3DObject)
        + l.listKeysites.capacity() * sizeof(TKeysitePlacement)
        + l.listAirbases.capacity() * sizeof(TAirbasePlacement) + l.listSAMs.capacity() * sizeof(TSamPlacement);
}

size_t HeldDocumentBytes(const TMapLists& l)
{
    size_t bytes = DocumentBytes(l);
    for (const TPopTemplate& t : l.listTemplates)
        bytes += HeldBytes(t);
    for (const T3DObject& o : l.list3DObjects)
        bytes += HeldBytes(o);
    for (const TAirbasePlacement& a : l.listAirbases)
        bytes += HeldBytes(a);
    return bytes;
}

// ---------------------------------------------------------------- history

TEditHistory::TEditHistory(size_t maxSteps, size_t maxBytes)
    : maxSteps_(std::max<size_t>(maxSteps, 1))
    , maxBytes_(maxBytes)
{
}

// Comparing with a quarter of the limit first keeps 4 * documentBytes from overflowing. With the
// default limits, a map of 10 MiB gets 40 MiB, one of 100 KiB gets the minimum of 1 MiB and one of
// 200 MiB gets 512 MiB.
size_t TEditHistory::Budget(size_t documentBytes) const
{
    const size_t fourTimes = documentBytes > maxBytes_ / 4 ? maxBytes_ : 4 * documentBytes;
    return std::min(maxBytes_, std::max(fourTimes, kMinBudget));
}

// The size is subtracted before the pointer is moved away. clean_ loses one flag per step and so
// stays one longer than steps_; afterwards done_ equals steps_.size().
void TEditHistory::DropUndone(std::vector<std::unique_ptr<TEditStep>>& out)
{
    while (steps_.size() > done_) {
        bytes_ -= steps_.back()->Bytes();
        out.push_back(std::move(steps_.back()));
        steps_.pop_back();
        clean_.pop_back(); // a state that matched the file may go with it
    }
}

// Lowers done_, so the front step must be a done one; Add and MakeRoom call DropUndone first to
// ensure that. What was position 1 becomes position 0.
void TEditHistory::DropOldest(std::vector<std::unique_ptr<TEditStep>>& out)
{
    bytes_ -= steps_.front()->Bytes();
    out.push_back(std::move(steps_.front()));
    steps_.pop_front();
    clean_.pop_front(); // that state can no longer be reached
    --done_;
}

void TEditHistory::Add(std::unique_ptr<TEditStep> step, size_t documentBytes)
{
    std::vector<std::unique_ptr<TEditStep>> dropped;
    DropUndone(dropped);
    bytes_ += step->Bytes();
    steps_.push_back(std::move(step));
    clean_.push_back(false);
    ++done_;

    const size_t budget = Budget(documentBytes);
    // The count test needs no guard, as maxSteps_ is at least 1; the byte test spares the last
    // step even when it alone exceeds the budget. With a limit of 100, the 101st done step pushes
    // out the oldest and done_ is 100 again.
    while (steps_.size() > maxSteps_ || (bytes_ > budget && steps_.size() > 1))
        DropOldest(dropped);
    for (auto& gone : dropped)
        dropped_.push_back(std::move(gone));
}

TMapLists TEditHistory::MakeRoom(size_t stepBytes, size_t documentBytes)
{
    std::vector<std::unique_ptr<TEditStep>> dropped;
    DropUndone(dropped);
    const size_t budget = Budget(documentBytes);
    // The limits of Add, applied before the push: one more step and stepBytes more memory. A step
    // larger than the budget empties the history here, and Add then keeps it alone.
    while (!steps_.empty() && (steps_.size() + 1 > maxSteps_ || bytes_ + stepBytes > budget))
        DropOldest(dropped);

    // The largest document among them lends its storage; the rest wait
    // with the others to be taken.
    TMapLists spare;
    for (auto& step : dropped) {
        auto* document = dynamic_cast<TDocumentStep*>(step.get());
        // The dropped steps have already left bytes_, so their lists can be moved out without
        // changing the total.
        if (document && DocumentBytes(document->Held()) > DocumentBytes(spare))
            spare = std::move(document->Held());
    }
    ClearDocument(spare);
    for (auto& step : dropped)
        dropped_.push_back(std::move(step));
    return spare;
}

void TEditHistory::MarkClean()
{
    // Only the current document's own positions: those between the
    // document steps around done_.
    size_t first = done_;
    // Step i leads from position i to i + 1. For edit, Load, edit, edit with three steps done, the
    // walks stop at positions 2 and 4: flags 2 to 4 are cleared, 3 is set, and 0 and 1 stay as
    // they were.
    while (first > 0 && !steps_[first - 1]->ReplacesDocument())
        --first;
    size_t last = done_;
    while (last < steps_.size() && !steps_[last]->ReplacesDocument())
        ++last;
    for (size_t p = first; p <= last; ++p)
        clean_[p] = false;
    clean_[done_] = true;
}

void TEditHistory::FileRewritten(const TFileStamp& stamp)
{
    for (size_t i = 0; i < steps_.size(); ++i) {
        TDocumentOrigin* origin = steps_[i]->HeldOrigin();
        if (!origin || origin->stamp.path != stamp.path)
            continue;
        origin->stamp = stamp;
        // A done step holds the document of the position before it, an
        // undone one that of the position after it.
        size_t first = i < done_ ? i : i + 1;
        // One of the two walks ends at once, at step i itself. For an edit and a done Load, the
        // start is position 1 and flags 0 and 1 are cleared; with the Load undone, clearing starts
        // at 2.
        size_t last = first;
        while (first > 0 && !steps_[first - 1]->ReplacesDocument())
            --first;
        while (last < steps_.size() && !steps_[last]->ReplacesDocument())
            ++last;
        for (size_t p = first; p <= last; ++p)
            clean_[p] = false;
    }
}

std::vector<std::string> TEditHistory::UnsavedReplaced() const
{
    // A done document step holds the document of the position before it.
    std::vector<std::string> paths;
    // Steps from done_ on are left out: they hold a document that a redo would bring, not one that
    // was replaced.
    for (size_t i = 0; i < done_; ++i)
        if (steps_[i]->ReplacesDocument() && !clean_[i]) {
            const TDocumentOrigin* origin = steps_[i]->HeldOrigin();
            paths.push_back(origin ? origin->stamp.path : std::string());
        }
    return paths;
}

std::string TEditHistory::UndoName() const { return CanUndo() ? steps_[done_ - 1]->Name() : std::string(); }
std::string TEditHistory::RedoName() const { return CanRedo() ? steps_[done_]->Name() : std::string(); }

// A swap can change how much a step holds, so its old size leaves the total before and its new
// size enters after. Nothing is dropped here when the total passes the budget; that waits for the
// next Add or MakeRoom.
TStepFocus TEditHistory::Apply(TEditStep& step, TEditTarget target)
{
    bytes_ -= step.Bytes();
    const TStepFocus focus = step.Swap(target);
    bytes_ += step.Bytes();
    return focus;
}

TStepFocus TEditHistory::Undo(TEditTarget target)
{
    if (!CanUndo())
        return {};
    // Lowered first, done_ is the index of the step to turn around; Redo raises it first and so
    // uses done_ - 1. With three steps done, Undo applies steps_[2].
    --done_;
    return Apply(*steps_[done_], target);
}

TStepFocus TEditHistory::Redo(TEditTarget target)
{
    if (!CanRedo())
        return {};
    ++done_;
    return Apply(*steps_[done_ - 1], target);
}
