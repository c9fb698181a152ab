#pragma once
// What the main window should show after each command of a command walk,
// worked out from the command alone: a document of its own, changed the way
// each command changes it, and the state of every view that the window keeps
// (spinner text and bounds, count label, template on show, selections, zoom
// line). The walk compares the real window against it after every step.

#include "document/GroupSteps.h"
#include "document/MapDocument.h"
#include "platform/TextFormat.h"
#include "ui/common/Lines.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace walk {

// The template spinner's rules: reading resets a non-number to the minimum
// (a change of its own), writing clamps only while the bounds differ, and
// only a changed text is a change.
struct SpinModel {
    QString text = "0";
    int32_t min = 0;
    int32_t max = 0;
    bool enabled = false;
    std::function<void()> onChange;

    void SetText(const QString& t)
    {
        if (t == text)
            return;
        text = t;
        if (onChange)
            onChange();
    }
    // A keystroke is a change even when it types over the same text.
    void Typed(const QString& t)
    {
        text = t;
        if (onChange)
            onChange();
    }
    int32_t Value()
    {
        int32_t v = 0;
        if (platform::TryStrToInt(text.toStdString(), v))
            return v;
        SetText(QString::number(min));
        return min;
    }
    int32_t Clamped(int32_t v) const
    {
        if (min == max)
            return v;
        return v < min ? min : (v > max ? max : v);
    }
    void SetValue(int32_t v) { SetText(QString::number(Clamped(v))); }
    void Step(bool up)
    {
        const auto base = static_cast<uint32_t>(Value());
        SetValue(static_cast<int32_t>(up ? base + 1u : base - 1u));
    }
    void FocusOut()
    {
        const int32_t v = Value();
        if (Clamped(v) != v)
            SetValue(v);
    }
};

// Moves a run to the end of list3DObjects step by step, as the document
// rules describe it (one item at a time), independent of the program's own
// faster version.
inline void MoveRunToEndSlowly(TMapLists& d, int32_t index)
{
    TPopTemplate& t = d.listTemplates[size_t(index)];
    const int32_t n = t.ObjectCount;
    const int32_t f = t.FirstObject;
    if (n <= 0 || f + n == Count(d.list3DObjects))
        return;
    for (TPopTemplate& u : d.listTemplates)
        if (&u != &t && u.ObjectCount > 0 && u.FirstObject > f)
            u.FirstObject -= n;
    for (int32_t k = 0; k < n; ++k) {
        T3DObject o = d.list3DObjects[size_t(f)];
        d.list3DObjects.erase(d.list3DObjects.begin() + f);
        d.list3DObjects.push_back(std::move(o));
    }
    t.FirstObject = Count(d.list3DObjects) - n;
}

// The document a file written from d in the given variant reads back as:
// runs back to back in template order, names behind a cleared flag dropped,
// and in TAVA no route object at all.
inline TMapLists Reloaded(const TMapLists& d, int32_t variant)
{
    TMapLists r = d;
    r.list3DObjects.clear();
    for (TPopTemplate& t : r.listTemplates) {
        const int32_t first = t.FirstObject;
        t.FirstObject = Count(r.list3DObjects);
        for (int32_t k = 0; k < t.ObjectCount; ++k)
            r.list3DObjects.push_back(d.list3DObjects[size_t(first + k)]);
        if (t.HasAppObject == 0)
            t.AppObject.clear();
        if (t.HasBaseObject == 0)
            t.BaseObject.clear();
        if (variant == 0)
            t.HasRouteObject = 0;
        if (t.HasRouteObject == 0)
            t.RouteObject.clear();
    }
    return r;
}

// The variant a file written in `variant` is read back as: a MIRO file
// without templates stores the count 0, which has no sign.
inline int32_t ReadBackVariant(const TMapLists& d, int32_t variant)
{
    return variant != 0 && !d.listTemplates.empty() ? 1 : 0;
}

// What a step of the window's history concerns, so that the model knows
// what the window shows after undoing or redoing it.
struct StepView {
    enum class Area { Template, Keysite, Airbase, Sam, Variant, Document, Group };
    enum class Op { Add, Edit, Delete };
    Area area = Area::Document;
    int32_t index = -1;
    Op op = Op::Edit;
    bool byNew = false;  // a Document step made by New
    unsigned lists = 0;  // a Group step: the lists it changed (kList...)
};

// The model's own history: the whole document before and after each step.
// New and Load also trade the file name, as the window's steps do.
struct ModelStep {
    TMapLists before, after;
    int32_t routeBefore = 1, routeAfter = 1;
    QString heldFileName;
    QString heldOrigin; // the file the other document came from
    StepView view;
};

struct WindowModel {
    enum class Focus { Other, Spinner, Objects };
    static constexpr size_t kMaxSteps = 100;

    TMapLists doc;
    int32_t routeFormat = 1;
    QString fileName;
    QString origin; // the file the document was read from or written to
    QString countLabel = "0000";
    SpinModel spin;
    // The template on show, as it was when last shown.
    int32_t shown = -1;
    QString type, app, base, route;
    QStringList objectLines;
    int objSel = -1, keySel = -1, airSel = -1, samSel = -1;
    QString zoom;
    Focus focus = Focus::Other;

    std::vector<ModelStep> history;
    size_t done = 0;
    size_t dropped = 0;                 // times the first step was lost
    // Per position 0 .. history.size(): the document there is what its file
    // holds. Each document (between New and Load steps) has its own.
    std::vector<bool> clean {true};

    WindowModel()
    {
        spin.onChange = [this] { SpinnerChange(); };
    }
    WindowModel(const WindowModel&) = delete;
    WindowModel& operator=(const WindowModel&) = delete;

    int32_t Templates() const { return Count(doc.listTemplates); }

    void ShowTemplate(int32_t i)
    {
        objSel = -1;
        shown = i >= 0 && i < Templates() ? i : -1;
        if (i < 0 || i >= Templates()) {
            type = app = base = route = QString();
            objectLines.clear();
            return;
        }
        const TPopTemplate& t = doc.listTemplates[size_t(i)];
        type = QString::number(t.Type);
        app = QString::fromStdString(t.AppObject);
        base = QString::fromStdString(t.BaseObject);
        route = QString::fromStdString(t.RouteObject);
        objectLines.clear();
        for (int32_t k = 0; k < t.ObjectCount; ++k)
            objectLines << QString::fromStdString(ObjectLine(k, doc.list3DObjects[size_t(t.FirstObject + k)]));
    }

    void SpinnerChange()
    {
        if (spin.Value() < Templates())
            ShowTemplate(spin.Value());
    }

    // The user's click or key goes to `to`; what had the focus loses it first.
    void FocusTo(Focus to)
    {
        if (to == focus)
            return;
        const Focus from = focus;
        focus = to;
        if (from == Focus::Spinner)
            spin.FocusOut();
        else if (from == Focus::Objects)
            zoom = objSel >= 0 ? objectLines[objSel] : QString();
    }

    void ClickObjectLine(int row)
    {
        FocusTo(Focus::Objects);
        objSel = row;
        zoom = objectLines[row];
    }

    void ClickKeysiteLine(int row)
    {
        FocusTo(Focus::Other);
        keySel = row;
        spin.SetValue(doc.listKeysites[size_t(row)].Template);
    }

    // Qt hands the focus of a control that is disabled to the next one in
    // the tab order: from the spinner to the object list. (Only Undo and
    // Redo run with the focus in the spinner: the buttons take it.)
    void DisableSpinner()
    {
        spin.enabled = false;
        if (focus == Focus::Spinner)
            FocusTo(Focus::Objects);
    }

    void ResetViews()
    {
        objectLines.clear();
        objSel = keySel = airSel = samSel = -1;
        spin.SetValue(0);
        spin.max = 0;
        DisableSpinner();
        ShowTemplate(Templates() - 1);
    }

    void New()
    {
        origin.clear();
        doc = TMapLists {};
        ResetViews();
        countLabel = "0";
    }

    // fileDoc: what the file holds, or nullopt when it does not exist.
    void Load(const QString& path, const std::optional<TMapLists>& fileDoc, int32_t variant)
    {
        fileName = path;
        if (fileDoc) {
            origin = path;
            doc = TMapLists {};
            ResetViews();
            routeFormat = variant;
            doc = *fileDoc;
        }
        ShowLoaded();
    }

    // Steps 4 to 8 of Load: the views from template 0 of the document.
    void ShowLoaded()
    {
        const int32_t n = Templates();
        countLabel = QString::number(n);
        spin.max = n - 1;
        spin.SetValue(0);
        if (n > 1)
            spin.enabled = true;
        keySel = airSel = samSel = -1;
        ShowTemplate(0);
    }

    bool CanUndo() const { return done > 0; }
    bool CanRedo() const { return done < history.size(); }
    bool Modified() const { return !clean[done]; }
    bool IsDocumentStep(size_t i) const { return history[i].view.area == StepView::Area::Document; }
    // No position of the document at position p matches its file.
    void Unclean(size_t p)
    {
        size_t first = p, last = p;
        while (first > 0 && !IsDocumentStep(first - 1))
            --first;
        while (last < history.size() && !IsDocumentStep(last))
            ++last;
        for (size_t q = first; q <= last; ++q)
            clean[q] = false;
    }
    void MarkClean()
    {
        Unclean(done);
        clean[done] = true;
    }
    // Save wrote path: the other documents from that file no longer match it.
    void FileRewritten(const QString& path)
    {
        for (size_t i = 0; i < history.size(); ++i)
            if (IsDocumentStep(i) && history[i].heldOrigin == path)
                Unclean(i < done ? i : i + 1);
    }

    // A command changed the document (or Load read a file) from `before`.
    void Record(TMapLists before, int32_t routeBefore, const QString& fileNameBefore, const QString& originBefore,
                const StepView& view)
    {
        if (done == 0 && !history.empty())
            ++dropped; // the first step is no longer the one it was
        history.resize(done);
        clean.resize(done + 1);
        const QString held = view.area == StepView::Area::Document ? fileNameBefore : QString();
        const QString heldOrigin = view.area == StepView::Area::Document ? originBefore : QString();
        history.push_back({std::move(before), doc, routeBefore, routeFormat, held, heldOrigin, view});
        clean.push_back(false);
        ++done;
        if (history.size() > kMaxSteps) {
            history.erase(history.begin());
            clean.erase(clean.begin());
            --done;
            ++dropped;
        }
    }

    void Undo()
    {
        ModelStep& s = history[--done];
        doc = s.before;
        routeFormat = s.routeBefore;
        if (s.view.area == StepView::Area::Document) {
            std::swap(fileName, s.heldFileName);
            std::swap(origin, s.heldOrigin);
        }
        ShowStep(s.view, true);
    }

    void Redo()
    {
        ModelStep& s = history[done++];
        doc = s.after;
        routeFormat = s.routeAfter;
        if (s.view.area == StepView::Area::Document) {
            std::swap(fileName, s.heldFileName);
            std::swap(origin, s.heldOrigin);
        }
        ShowStep(s.view, false);
    }

    // The window after Undo or Redo: the views as the step's command leaves
    // them, on the template or line it concerns; a record or template that
    // has just gone leaves no line selected (the last template on show).
    void ShowStep(const StepView& v, bool undo)
    {
        using Area = StepView::Area;
        using Op = StepView::Op;
        const bool removed = undo ? v.op == Op::Add : v.op == Op::Delete;
        switch (v.area) {
        case Area::Template:
            ShowTemplateCount(removed ? Templates() - 1 : v.index);
            if (v.op == Op::Delete)
                keySel = -1;
            break;
        case Area::Group:
            // Its lists anew with no line selected; the last template on show.
            if (v.lists & kListTemplates)
                ShowTemplateCount(Templates() - 1);
            if (v.lists & kListKeysites)
                keySel = -1;
            if (v.lists & kListAirbases)
                airSel = -1;
            if (v.lists & kListSams)
                samSel = -1;
            break;
        case Area::Keysite:
            keySel = removed ? -1 : v.index;
            break;
        case Area::Airbase:
            airSel = removed ? -1 : v.index;
            break;
        case Area::Sam:
            samSel = removed ? -1 : v.index;
            break;
        case Area::Variant:
            break;
        case Area::Document:
            ResetViews();
            if (!undo && v.byNew)
                countLabel = QString::number(Templates());
            else
                ShowLoaded();
            break;
        }
    }

    // The count, the spinner at `at` and that template on show.
    void ShowTemplateCount(int32_t at)
    {
        const int32_t n = Templates();
        countLabel = QString::number(n);
        spin.max = n - 1;
        spin.SetValue(at);
        ShowTemplate(at);
        if (n > 1)
            spin.enabled = true;
        else
            DisableSpinner();
    }

    // After the template dialog of Add closed, whatever it did.
    void AfterTemplateAdd()
    {
        const int32_t n = Templates();
        if (n < 1)
            return;
        countLabel = QString::number(n);
        spin.max = n - 1;
        spin.SetValue(n - 1);
        ShowTemplate(n - 1);
        if (n > 1)
            spin.enabled = true;
    }

    // The message the delete shows, if it refuses.
    std::optional<QString> DeleteTemplate(int32_t i)
    {
        for (int32_t k = 0; k < Count(doc.listKeysites); ++k)
            if (doc.listKeysites[size_t(k)].Template == i)
                return QString("This template is used by keyplace number %1").arg(k);
        MoveRunToEndSlowly(doc, i);
        const TPopTemplate& t = doc.listTemplates[size_t(i)];
        if (t.ObjectCount > 0)
            doc.list3DObjects.erase(doc.list3DObjects.end() - t.ObjectCount, doc.list3DObjects.end());
        for (TKeysitePlacement& k : doc.listKeysites)
            if (k.Template > i)
                --k.Template;
        doc.listTemplates.erase(doc.listTemplates.begin() + i);
        const int32_t n = Templates();
        countLabel = QString::number(n);
        spin.max = n - 1;
        spin.SetValue(n - 1);
        ShowTemplate(n - 1);
        if (n < 2)
            spin.enabled = false;
        keySel = -1;
        return std::nullopt;
    }

    // The 3D object changes of the template dialog, made at once.
    void AddObject(int32_t index, T3DObject o)
    {
        TPopTemplate& t = doc.listTemplates[size_t(index)];
        if (t.ObjectCount > 0)
            MoveRunToEndSlowly(doc, index);
        if (t.ObjectCount <= 0) {
            t.FirstObject = Count(doc.list3DObjects);
            t.ObjectCount = 0;
        }
        ++t.ObjectCount;
        doc.list3DObjects.push_back(std::move(o));
    }
    void DeleteObject(int32_t index, int line)
    {
        MoveRunToEndSlowly(doc, index);
        TPopTemplate& t = doc.listTemplates[size_t(index)];
        --t.ObjectCount;
        doc.list3DObjects.erase(doc.list3DObjects.begin() + t.FirstObject + line);
    }
    QStringList RunLinesOf(int32_t index) const
    {
        QStringList lines;
        const TPopTemplate& t = doc.listTemplates[size_t(index)];
        for (int32_t k = 0; k < t.ObjectCount; ++k)
            lines << QString::fromStdString(ObjectLine(k, doc.list3DObjects[size_t(t.FirstObject + k)]));
        return lines;
    }
};

} // namespace walk
