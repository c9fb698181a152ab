/*
 * Translates between the find bar's matches and the main window's controls. A search starts from
 * the selected line of the list given or from the template on show; a match is then shown through
 * the form's own handlers, so dependent views follow as they do for the user. Highlighting goes to
 * the map window alone, as one set rebuilt on each call.
 */
#include "ui/main/FindBridge.h"

#include "platform/qt/CSpinEdit.h"
#include "platform/qt/ListBox.h"
#include "ui/main/TfrmMain.h"
#include "ui/map/MapSelection.h"
#include "ui/map/frmMap.h"

namespace {

using TArea = findtext::TMatch::TArea;

constexpr TPlacementKind kKinds[] = {TPlacementKind::Keysite, TPlacementKind::Airbase, TPlacementKind::Sam};

// The placement kind of a match, or false for a template or its object.
bool KindOf(TArea area, TPlacementKind& kind)
{
    switch (area) {
    case TArea::Keysite:
        kind = TPlacementKind::Keysite;
        return true;
    case TArea::Airbase:
        kind = TPlacementKind::Airbase;
        return true;
    case TArea::Sam:
        kind = TPlacementKind::Sam;
        return true;
    case TArea::Template:
    case TArea::Object:
        break;
    }
    return false;
}

} // namespace

const TMapLists& TFindBridge::FindDocument() const { return window_.Lists; }

findtext::TMatch TFindBridge::FindStart(const QWidget* from) const
{
    // Indexed by int(kind), so the order must follow the values of TPlacementKind.
    const TArea areas[] = {TArea::Keysite, TArea::Airbase, TArea::Sam};
    for (TPlacementKind kind : kKinds) {
        const TListBox* box = window_.PlacementBox(kind);
        if (from == box && box->ItemIndex() >= 0)
            return {areas[int(kind)], box->ItemIndex(), -1};
    }
    // With no placement line to start from, the search starts at the template on show; a line of
    // -1 stands for the template itself, and without a template the start is a default match.
    const int32_t shown = window_.TemplateOnShow();
    if (shown < 0)
        return {};
    const auto* objects = window_.findChild<TListBox*>("lb3DObjects");
    if (from == objects && objects->ItemIndex() >= 0)
        return {TArea::Object, shown, objects->ItemIndex()};
    return {TArea::Template, shown, -1};
}

void TFindBridge::ShowFound(const findtext::TMatch& match)
{
    TPlacementKind kind {};
    if (KindOf(match.area, kind)) {
        // As a user's click on its line.
        window_.SelectPlacement(kind, match.index);
        return;
    }
    // As if its number were typed into the spinner: a keystroke is a change
    // even when it types the same text.
    auto* spinner = window_.findChild<TCSpinEdit*>("sedTemplateNumber");
    const QString number = QString::number(match.index);
    if (spinner->Text() == number)
        window_.sedTemplateNumberChange();
    else
        spinner->SetText(number);
    // If the match's template did not come on show, the list holds other lines and match.line
    // would select the wrong one.
    if (match.area == TArea::Object && window_.TemplateOnShow() == match.index) {
        auto* objects = window_.findChild<TListBox*>("lb3DObjects");
        objects->SetItemIndex(match.line);
        objects->scrollTo(objects->model()->index(match.line, 0));
    }
}

void TFindBridge::HighlightFound(const findtext::TFindIndex& index, const findtext::TFindResult* result,
                                 const findtext::TMatch& current)
{
    // A hidden map needs nothing now: ShowMap calls HighlightAgain when it appears.
    TfrmMap* map = window_.MapWindow();
    if (!map || !map->isVisible())
        return;
    mapview::TMapSelection found;
    for (TPlacementKind kind : kKinds) {
        // Entries of one kind are consecutive in the index: with begin 40, entry 43 is the
        // placement at 3. A null result leaves the set empty, and the map still gets it.
        const size_t begin = index.KindBegin(kind);
        if (result)
            result->ForEach(begin, index.KindEnd(kind), [&](size_t e) { found.Add({kind, int32_t(e - begin)}); });
    }
    mapview::TPlacementRef shown;
    TPlacementKind kind {};
    if (current.index >= 0 && KindOf(current.area, kind))
        shown = {kind, current.index};
    map->ShowFindMatches(std::move(found), shown);
}

void TFindBridge::FocusFound(const findtext::TMatch& match)
{
    TPlacementKind kind {};
    if (KindOf(match.area, kind))
        window_.PlacementBox(kind)->setFocus(Qt::OtherFocusReason);
    else
        window_.findChild<TListBox*>("lb3DObjects")->setFocus(Qt::OtherFocusReason);
}
