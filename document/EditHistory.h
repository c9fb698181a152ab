#pragma once
// The history that Undo and Redo walk. Each step holds only what it needs to
// turn itself around: the record or the template (with its run of 3D objects)
// that its command touched, or the whole document that New or Load replaced.
// Applying a step swaps what it holds with what the document holds, so one
// call undoes a done step and the same call redoes it.

#include "document/FileStamp.h"
#include "document/MapDocument.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a step may change: the document, its variant and its file name (and,
// when given, the origin that New and Load replace with the document).
struct TEditTarget {
    TMapLists& lists;
    int32_t& routeFormat;
    std::string& fileName;
    TDocumentOrigin* origin = nullptr;
};

// What the window brings on show after a step was undone or redone.
struct TStepFocus {
    // Group: a step over many records (document/GroupSteps.h).
    enum class TArea { Template, Keysite, Airbase, Sam, Variant, Document, Group };
    TArea area = TArea::Document;
    int32_t index = -1;              // the template or the record concerned
    bool removed = false;            // it has just left its list (Group: its records have)
    bool keysitesRenumbered = false; // a template delete or its undo
    bool emptiedByNew = false;       // the document is the empty one New left
    unsigned lists = 0;              // Group: the lists it changed (kList...)
};

class TEditStep {
public:
    virtual ~TEditStep() = default;
    // Undoes the step while it is done, redoes it while it is undone.
    virtual TStepFocus Swap(TEditTarget target) = 0;
    // "Delete SAM 12": what the Undo and Redo actions name.
    virtual std::string Name() const = 0;
    // Memory the step holds, itself included.
    virtual size_t Bytes() const = 0;
    // New and Load: the document before the step is another one, with its
    // own file and its own point that matches that file.
    virtual bool ReplacesDocument() const { return false; }
    // The origin of the document the step holds (New and Load), or null.
    virtual TDocumentOrigin* HeldOrigin() { return nullptr; }
};

// One template with its run, as a step keeps it.
struct TTemplateState {
    TPopTemplate record;
    std::vector<T3DObject> run;
};

// ---- steps of the template commands
// A copy of template `index` and its run, taken before its dialog opens.
TTemplateState CopyTemplate(const TMapLists& lists, int32_t index);
// True when template `index` and its run equal `state` field for field.
bool SameTemplate(const TMapLists& lists, int32_t index, const TTemplateState& state);
// The template dialog changed template `index`, which was `before`.
std::unique_ptr<TEditStep> TemplateEdited(int32_t index, TTemplateState before);
// The template dialog appended template `index` (the last one).
std::unique_ptr<TEditStep> TemplateAdded(int32_t index);
// Deletes template `index` as the Delete command does (its run leaves
// list3DObjects, the other runs behind it move down, keysites above it are
// renumbered) and gives back the step that puts it back. No keysite may name
// the template (the command refuses that case before).
std::unique_ptr<TEditStep> DeleteTemplate(TMapLists& lists, int32_t index);

// ---- steps of the placement commands
std::unique_ptr<TEditStep> PlacementAdded(TPlacementKind kind, int32_t index);
// Record `index` was changed in place; `before` is what it held. A move is
// an edit of X and Z that gets its own name.
std::unique_ptr<TEditStep> PlacementEdited(int32_t index, const TKeysitePlacement& before, bool move = false);
std::unique_ptr<TEditStep> PlacementEdited(int32_t index, const TAirbasePlacement& before, bool move = false);
std::unique_ptr<TEditStep> PlacementEdited(int32_t index, const TSamPlacement& before, bool move = false);
// Deletes record `index` of its list and gives back the step that puts it back.
std::unique_ptr<TEditStep> DeletePlacement(TMapLists& lists, TPlacementKind kind, int32_t index);

// ---- the variant switch and the whole-document commands
std::unique_ptr<TEditStep> VariantSwitched(int32_t previousRouteFormat, int32_t newRouteFormat);
// New or Load replaced `previous` (moved in, never copied), which had that
// variant, file name and origin. `name` is what the actions show ("Load
// map.BIN").
std::unique_ptr<TEditStep> ReplacedDocument(std::string name, TMapLists previous, int32_t routeFormat,
                                            std::string fileName, bool byNew, TDocumentOrigin origin = {});

// The storage of the five lists, from their capacities: constant time.
size_t DocumentBytes(const TMapLists& lists);
// The same with every name that lives outside its record: linear time.
size_t HeldDocumentBytes(const TMapLists& lists);

class TEditHistory {
public:
    static constexpr size_t kDefaultMaxSteps = 100;
    static constexpr size_t kDefaultMaxBytes = size_t(512) << 20;
    // A small map keeps its full number of steps, however small it is.
    static constexpr size_t kMinBudget = size_t(1) << 20;

    explicit TEditHistory(size_t maxSteps = kDefaultMaxSteps, size_t maxBytes = kDefaultMaxBytes);

    // A command has just been carried out. Undone steps are dropped; then the
    // oldest steps go while there are more than maxSteps or they hold more
    // than 4x documentBytes (at least kMinBudget, at most maxBytes). The step
    // just added always stays.
    void Add(std::unique_ptr<TEditStep> step, size_t documentBytes);

    // Before a command that replaces the whole document, at the point where
    // it can no longer fail: drops now the steps that adding its step of
    // stepBytes would drop (the undone ones, then the oldest beyond the
    // limits for a document of documentBytes). When one of them held a whole
    // document, its lists come back emptied with their storage kept, for the
    // new document to be read into memory already in use.
    TMapLists MakeRoom(size_t stepBytes, size_t documentBytes);

    // The steps that Add and MakeRoom dropped since the last call, for the
    // caller to free once nobody waits for the command (a dropped New or
    // Load holds a whole map). Until taken they stay here, uncounted.
    std::vector<std::unique_ptr<TEditStep>> TakeDropped() { return std::move(dropped_); }

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    std::string UndoName() const; // empty when there is nothing to undo
    std::string RedoName() const;
    TStepFocus Undo(TEditTarget target);
    TStepFocus Redo(TEditTarget target);

    // The document now matches its file (start, New, Load, Save). Each
    // document that New or Load replaced keeps its own such point, so Undo
    // of a Load finds the map before it as saved or not.
    void MarkClean();
    // False also when the point that matched the file was dropped.
    bool IsClean() const { return clean_[done_]; }
    // The documents that done New and Load steps replaced while they had
    // changes not saved, by the path of their file (empty for a map never
    // saved), oldest first: Undo brings that work back, closing loses it.
    std::vector<std::string> UnsavedReplaced() const;
    // A save has just written `stamp`'s file from the current document: the
    // other documents held here that came from that file no longer match
    // it, and they know it as it now is (changed by this editor, not by
    // another program).
    void FileRewritten(const TFileStamp& stamp);

    size_t Count() const { return steps_.size(); }
    size_t DoneCount() const { return done_; }
    size_t Bytes() const { return bytes_; }

private:
    TStepFocus Apply(TEditStep& step, TEditTarget target);
    size_t Budget(size_t documentBytes) const;
    // The steps after the done ones, and the oldest one, leave the history
    // into `out`.
    void DropUndone(std::vector<std::unique_ptr<TEditStep>>& out);
    void DropOldest(std::vector<std::unique_ptr<TEditStep>>& out);

    std::deque<std::unique_ptr<TEditStep>> steps_;
    std::vector<std::unique_ptr<TEditStep>> dropped_;
    size_t done_ = 0;
    // One flag per position 0 .. steps_.size(): the document there matches
    // its file. At most one per run of positions between document steps.
    std::deque<bool> clean_ {true};
    size_t bytes_ = 0;
    size_t maxSteps_;
    size_t maxBytes_;
};
