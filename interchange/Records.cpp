/*
 * Presents a map document as numbered records in sections, and decides whether two records from
 * different views would be saved alike. The constructor flattens the objects of the templates into
 * one list of (template, k) pairs, and sizes, labels and comparisons then address an object by its
 * position in that list. The view refers to the document instead of copying it, so the document
 * must outlive the view, and its templates must not change meanwhile or the pairs go stale.
 */
#include "interchange/Records.h"

namespace interchange {

const char* SectionName(TSection s)
{
    switch (s) {
    case TSection::Template: return "template";
    case TSection::Object: return "object";
    case TSection::Keysite: return "keysite";
    case TSection::Airbase: return "airbase";
    case TSection::Sam: return "sam";
    }
    return "?";
}

TSavedView::TSavedView(const TMapLists& d, int32_t routeFormat)
    : doc(d), miro_(routeFormat != 0 && !d.listTemplates.empty()), heldMiro_(routeFormat != 0)
{
    size_t total = 0;
    // A negative count adds nothing here; cast to size_t it would turn into a huge reservation.
    // The loop below skips such a template as well.
    for (const TPopTemplate& t : doc.listTemplates)
        total += t.ObjectCount > 0 ? size_t(t.ObjectCount) : 0;
    objects_.reserve(total);
    // Counts of 2, 0 and 1 give the pairs (0,0), (0,1), (2,0), so object index 2 gets the label
    // "object 2.0".
    for (size_t t = 0; t < doc.listTemplates.size(); ++t)
        for (int32_t k = 0; k < doc.listTemplates[t].ObjectCount; ++k)
            objects_.emplace_back(int32_t(t), k);
}

size_t TSavedView::Size(TSection s) const
{
    switch (s) {
    case TSection::Template: return doc.listTemplates.size();
    case TSection::Object: return objects_.size();
    case TSection::Keysite: return doc.listKeysites.size();
    case TSection::Airbase: return doc.listAirbases.size();
    case TSection::Sam: return doc.listSAMs.size();
    }
    return 0;
}

void TSavedView::AppendLabel(std::string& out, TSection s, size_t index) const
{
    out += SectionName(s);
    out += ' ';
    if (s == TSection::Object) {
        AppendInt(out, objects_[index].first);
        out += '.';
        AppendInt(out, objects_[index].second);
    } else {
        AppendInt(out, int32_t(index));
    }
}

// Route objects are saved in MIRO only. Against a TAVA document, a MIRO
// template that names a route differs: the route name is what a conversion
// to TAVA drops, so a comparison must show it.
bool TSavedView::SameRoute(const TPopTemplate& x, const TPopTemplate& y, const TSavedView& other) const
{
    if (miro_ && other.miro_)
        return x.HasRouteObject == y.HasRouteObject
            && (x.HasRouteObject == 0 || SavedName(x.RouteObject) == SavedName(y.RouteObject));
    if (miro_)
        return x.HasRouteObject == 0;
    if (other.miro_)
        return y.HasRouteObject == 0;
    // Neither view writes route fields, so a route still held in memory makes no difference.
    return true;
}

// Both indices must be in range, as nothing checks them. An object is compared without its
// template number or k, so it still matches after its template has moved.
bool TSavedView::Same(TSection s, size_t a, const TSavedView& other, size_t b) const
{
    switch (s) {
    case TSection::Template: {
        const TPopTemplate& x = doc.listTemplates[a];
        const TPopTemplate& y = other.doc.listTemplates[b];
        // One flag is enough, because the && chain has already found both flags equal. A name
        // behind a zero flag is not written, so leftover text there is ignored.
        const auto sameName = [](int32_t flag, const std::string& p, const std::string& q) {
            return flag == 0 || SavedName(p) == SavedName(q);
        };
        // FirstObject is left out: it only says where the objects lie in memory and is not among
        // the written fields.
        return x.ObjectCount == y.ObjectCount && x.Type == y.Type && x.HasAppObject == y.HasAppObject
            && sameName(x.HasAppObject, x.AppObject, y.AppObject) && x.HasBaseObject == y.HasBaseObject
            && sameName(x.HasBaseObject, x.BaseObject, y.BaseObject)
            && SameRoute(x, y, other);
    }
    case TSection::Object: {
        const T3DObject& x = Object(a);
        const T3DObject& y = other.Object(b);
        return SameBits(x.X, y.X) && SameBits(x.Z, y.Z) && SameBits(x.Heading, y.Heading)
            && SavedName(x.Name) == SavedName(y.Name);
    }
    case TSection::Keysite: {
        const TKeysitePlacement& x = doc.listKeysites[a];
        const TKeysitePlacement& y = other.doc.listKeysites[b];
        // Template is compared as a plain number, so a keysite whose template was renumbered
        // counts as different.
        return x.Template == y.Template && SameBits(x.X, y.X) && SameBits(x.Z, y.Z);
    }
    case TSection::Airbase: {
        const TAirbasePlacement& x = doc.listAirbases[a];
        const TAirbasePlacement& y = other.doc.listAirbases[b];
        return SameBits(x.X, y.X) && SameBits(x.Z, y.Z) && SavedName(x.ObjectName) == SavedName(y.ObjectName);
    }
    case TSection::Sam: {
        const TSamPlacement& x = doc.listSAMs[a];
        const TSamPlacement& y = other.doc.listSAMs[b];
        return SameBits(x.X, y.X) && SameBits(x.Z, y.Z);
    }
    }
    return false;
}

void AppendValue(std::string& out, const TField& f)
{
    switch (f.kind) {
    case TField::Int: AppendInt(out, f.i); break;
    case TField::Float: AppendFloat(out, f.f); break;
    case TField::Name: AppendQuoted(out, f.s); break;
    }
}

std::vector<std::pair<std::string, std::string>> FieldTexts(const TSavedView& v, TSection s, size_t index)
{
    std::vector<std::pair<std::string, std::string>> out;
    v.ForEachField(s, index, [&](const TField& f) {
        std::string value;
        AppendValue(value, f);
        // Both strings are owned copies, since a TField only holds views. Look entries up by name,
        // not position: a template with app=0 has no app-name entry, which shifts those after it.
        out.emplace_back(f.name, std::move(value));
    });
    return out;
}

} // namespace interchange
