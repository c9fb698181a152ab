// The main window's commands on the large map, each with the repaint it
// causes, and the editor window shown empty.

#include "bench/Benchmarks.h"
#include "bench/Common.h"
#include "bench/DialogDriver.h"
#include "bench/EditorWindow.h"
#include "bench/MapGenerator.h"
#include "platform/qt/CSpinEdit.h"
#include "platform/qt/ListBox.h"
#include "ui/main/TfrmMain.h"
#include "ui/shell/TMainShell.h"

#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <optional>
#include <utility>

namespace bench {

namespace {

void Press(QWidget* dialog, const char* button) { dialog->findChild<QPushButton*>(button)->click(); }
void Type(QWidget* dialog, const char* edit, const char* text) { dialog->findChild<QLineEdit*>(edit)->setText(text); }

} // namespace

// The first load of a started editor: a new window each time (making it
// and dropping the previous one are not timed), as LoadMap into an empty
// document.
void TimeLoadCommand(benchmark::State& state, int scale)
{
    std::optional<Window> w;
    for (auto _ : state) {
        w.reset();
        w.emplace(scale);
        Settle();
        const auto start = Clock::now();
        w->Load();
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (!w->Loaded() || w->Sams()->Count() != kSams * scale)
            state.SkipWithError("load command failed");
    }
}

// Loading again over the loaded map, as LoadMap into a document that holds it.
void TimeLoadCommandReload(benchmark::State& state, int scale)
{
    Window w(scale);
    w.Load();
    for (auto _ : state) {
        const auto start = Clock::now();
        w.Load();
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (!w.Loaded() || w.Sams()->Count() != kSams * scale)
            state.SkipWithError("load command failed");
    }
}

void BM_LoadCommand(benchmark::State& state) { TimeLoadCommand(state, 1); }
void BM_LoadCommandReload(benchmark::State& state) { TimeLoadCommandReload(state, 1); }

// Times command alone on the loaded map: prepare (selecting, say) and the
// reload every few runs stay outside, as does the repaint prepare causes;
// the repaint the command causes is inside. check tells whether the command
// did its work.
template <class Prepare, class Command, class Check>
void TimeCommand(benchmark::State& state, Prepare prepare, Command command, Check check, int scale = 1)
{
    constexpr int kRunsPerLoad = 10;
    Window w(scale);
    int runs = kRunsPerLoad;
    for (auto _ : state) {
        if (runs++ == kRunsPerLoad) {
            w.Load();
            if (!w.Loaded()) {
                state.SkipWithError("load failed");
                break;
            }
            runs = 1;
        }
        auto before = prepare(w);
        Settle();
        const auto start = Clock::now();
        command(w);
        Settle();
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (!DialogDriver::Get().AllDone() || w.messages != 0 || !check(w, before)) {
            state.SkipWithError("the command did not do its work");
            break;
        }
    }
}

struct Sizes {
    int32_t templates, objects, sams;
    explicit Sizes(const TMapLists& d)
        : templates(Count(d.listTemplates)), objects(Count(d.list3DObjects)), sams(Count(d.listSAMs))
    {
    }
};

void TimeSamDelete(benchmark::State& state, int scale)
{
    TimeCommand(
        state,
        [](Window& w) {
            w.Sams()->SetItemIndex(w.Sams()->Count() / 2);
            return Sizes(w.main.Lists);
        },
        [](Window& w) { w.main.btnSAMDeleteClick(); },
        [](Window& w, Sizes before) {
            return Count(w.main.Lists.listSAMs) == before.sams - 1 && w.Sams()->Count() == before.sams - 1;
        },
        scale);
}

void TimeSamAdd(benchmark::State& state, int scale)
{
    TimeCommand(
        state, [](Window& w) { return Sizes(w.main.Lists); },
        [](Window& w) {
            DialogDriver::Get().Next([](QDialog* d) {
                Type(d, "edX", "123.5");
                Type(d, "edZ", "-7");
                Press(d, "btnOK");
            });
            w.main.btnSAMAddClick();
        },
        [](Window& w, Sizes before) {
            const auto& sams = w.main.Lists.listSAMs;
            return Count(sams) == before.sams + 1 && sams.back().X == 123.5f && sams.back().Z == -7.0f
                && w.Sams()->Count() == before.sams + 1 && w.Sams()->ItemIndex() == before.sams;
        },
        scale);
}

void BM_SamDelete(benchmark::State& state) { TimeSamDelete(state, 1); }
void BM_SamAdd(benchmark::State& state) { TimeSamAdd(state, 1); }

// What the SAM dialog costs by itself: opened by Add and cancelled.
void BM_SamDialogOnly(benchmark::State& state)
{
    TimeCommand(
        state, [](Window& w) { return Sizes(w.main.Lists); },
        [](Window& w) {
            DialogDriver::Get().Next([](QDialog* d) { Press(d, "btnCancel"); });
            w.main.btnSAMAddClick();
        },
        [](Window& w, Sizes before) { return Count(w.main.Lists.listSAMs) == before.sams; });
}

// The first template from the middle on that no keysite uses.
int32_t UnusedTemplateFromTheMiddle(const TMapLists& d)
{
    std::vector<bool> used(d.listTemplates.size(), false);
    for (const auto& k : d.listKeysites)
        if (k.Template >= 0 && size_t(k.Template) < used.size())
            used[size_t(k.Template)] = true;
    for (size_t i = used.size() / 2; i < used.size(); ++i)
        if (!used[i])
            return int32_t(i);
    return -1;
}

void BM_TemplateDelete(benchmark::State& state)
{
    TimeCommand(
        state,
        [](Window& w) {
            w.Spinner()->SetValue(UnusedTemplateFromTheMiddle(w.main.Lists));
            return Sizes(w.main.Lists);
        },
        [](Window& w) { w.main.btnDeleteTemplateClick(); },
        [](Window& w, Sizes before) { return Count(w.main.Lists.listTemplates) == before.templates - 1; });
}

// A different template of the middle each run, always one whose run is not
// already last: adding an object to it has to move its run to the end.
struct MiddleTemplates {
    int32_t next = kTemplates / 2;
    std::pair<int32_t, int32_t> operator()(Window& w)
    {
        const TMapLists& d = w.main.Lists;
        for (;; ++next) {
            const TPopTemplate& t = d.listTemplates[size_t(next % Count(d.listTemplates))];
            if (t.ObjectCount > 0 && t.FirstObject + t.ObjectCount < Count(d.list3DObjects))
                break;
        }
        const int32_t index = next++ % Count(d.listTemplates);
        w.Spinner()->SetValue(index);
        return {index, d.listTemplates[size_t(index)].ObjectCount};
    }
};

// Edit on the spinner's template, object Add, OK in both dialogs.
void AddObjectThroughDialogs(Window& w)
{
    DialogDriver::Get().Next([](QDialog* templateDialog) {
        DialogDriver::Get().Next([](QDialog* objectDialog) {
            Type(objectDialog, "edName", "bench");
            Type(objectDialog, "edX", "1.5");
            Type(objectDialog, "edZ", "2");
            Type(objectDialog, "edHeading", "45");
            Press(objectDialog, "btnOK");
        });
        Press(templateDialog, "btnAddObject");
        Press(templateDialog, "btnOK");
    });
    w.main.btnEditTemplateClick();
}

void BM_ObjectAdd(benchmark::State& state)
{
    TimeCommand(
        state, MiddleTemplates(),
        AddObjectThroughDialogs,
        [](Window& w, std::pair<int32_t, int32_t> before) {
            const TMapLists& d = w.main.Lists;
            const TPopTemplate& t = d.listTemplates[size_t(before.first)];
            return t.ObjectCount == before.second + 1 && t.FirstObject + t.ObjectCount == Count(d.list3DObjects)
                && d.list3DObjects.back().Name == "bench";
        });
}

// What the two dialogs cost by themselves: the template dialog on the same
// kind of template, its object dialog opened and both cancelled.
void BM_ObjectDialogsOnly(benchmark::State& state)
{
    TimeCommand(
        state, MiddleTemplates(),
        [](Window& w) {
            DialogDriver::Get().Next([](QDialog* templateDialog) {
                DialogDriver::Get().Next([](QDialog* objectDialog) { Press(objectDialog, "btnCancel"); });
                Press(templateDialog, "btnAddObject");
                Press(templateDialog, "btnCancel");
            });
            w.main.btnEditTemplateClick();
        },
        [](Window& w, std::pair<int32_t, int32_t> before) {
            return w.main.Lists.listTemplates[size_t(before.first)].ObjectCount == before.second
                && Count(w.main.Lists.list3DObjects) == kObjects;
        });
}

// The window the editor starts with: the shell with its menu bar around the form.
void BM_ShowEditorWindow(benchmark::State& state) { ShowWindow<TMainShell>(state); }

// ---------------------------------------------------------------- undo and redo

namespace {

// The counts of the five lists and of the done steps: what an Undo or Redo
// must bring back (the tests check the document field by field).
struct Shape {
    std::array<size_t, 6> n;
    explicit Shape(const TfrmMain& m)
        : n {m.Lists.listTemplates.size(), m.Lists.list3DObjects.size(), m.Lists.listKeysites.size(),
             m.Lists.listAirbases.size(), m.Lists.listSAMs.size(), m.History().DoneCount()}
    {
    }
    bool operator==(const Shape&) const = default;
};

// Undo (or Redo) of a command on the loaded map, timed alone: the command
// (and for Redo the Undo) run untimed in prepare. check compares the shape
// after the timed part with the one before the command (Undo) or right after
// it (Redo).
template <class Command>
void TimeTurnBack(benchmark::State& state, Command command, bool redo)
{
    TimeCommand(
        state,
        [&](Window& w) {
            const Shape before(w.main);
            command(w);
            Settle();
            const Shape after(w.main);
            if (redo) {
                w.main.Undo();
                Settle();
            }
            const bool changed = after.n[5] == before.n[5] + 1 || after.n[5] == 100;
            return std::make_pair(changed, redo ? after : before);
        },
        [redo](Window& w) { redo ? w.main.Redo() : w.main.Undo(); },
        [](Window& w, const std::pair<bool, Shape>& expected) {
            return expected.first && Shape(w.main) == expected.second;
        });
}

void SelectMiddleSam(Window& w) { w.Sams()->SetItemIndex(w.Sams()->Count() / 2); }

void SamDelete(Window& w)
{
    SelectMiddleSam(w);
    w.main.btnSAMDeleteClick();
}

void SamAdd(Window& w)
{
    DialogDriver::Get().Next([](QDialog* d) {
        Type(d, "edX", "123.5");
        Type(d, "edZ", "-7");
        Press(d, "btnOK");
    });
    w.main.btnSAMAddClick();
}

void TemplateDelete(Window& w)
{
    w.Spinner()->SetValue(UnusedTemplateFromTheMiddle(w.main.Lists));
    w.main.btnDeleteTemplateClick();
}

void ObjectAdd(Window& w)
{
    static MiddleTemplates middle;
    middle(w);
    AddObjectThroughDialogs(w);
}

} // namespace

void BM_SamDeleteUndo(benchmark::State& state) { TimeTurnBack(state, SamDelete, false); }
void BM_SamDeleteRedo(benchmark::State& state) { TimeTurnBack(state, SamDelete, true); }
void BM_SamAddUndo(benchmark::State& state) { TimeTurnBack(state, SamAdd, false); }
void BM_SamAddRedo(benchmark::State& state) { TimeTurnBack(state, SamAdd, true); }
void BM_TemplateDeleteUndo(benchmark::State& state) { TimeTurnBack(state, TemplateDelete, false); }
void BM_TemplateDeleteRedo(benchmark::State& state) { TimeTurnBack(state, TemplateDelete, true); }
void BM_ObjectAddUndo(benchmark::State& state) { TimeTurnBack(state, ObjectAdd, false); }
void BM_ObjectAddRedo(benchmark::State& state) { TimeTurnBack(state, ObjectAdd, true); }

// Undo of a reload: the map it replaced comes back.
void BM_LoadUndo(benchmark::State& state)
{
    Window w;
    w.Load();
    for (auto _ : state) {
        w.Load();
        const auto start = Clock::now();
        w.main.Undo();
        Settle();
        state.SetIterationTime(Seconds(start, Clock::now()));
        if (!w.Loaded() || w.Sams()->Count() != kSams || !w.main.History().CanRedo())
            state.SkipWithError("undo of load failed");
    }
}

} // namespace bench
