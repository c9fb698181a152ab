#pragma once
// The document as the save would write it, seen as records with named
// fields. The text dump and the diff both work on this view, so that two
// documents look the same exactly when they save to the same bytes.

#include "document/MapDocument.h"
#include "interchange/Values.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace interchange {

enum class TSection { Template, Object, Keysite, Airbase, Sam };
inline constexpr TSection kSections[] = {TSection::Template, TSection::Object, TSection::Keysite, TSection::Airbase,
                                         TSection::Sam};
const char* SectionName(TSection s);

struct TField {
    enum Kind { Int, Float, Name } kind;
    std::string_view name; // a view, so writers need not measure it again
    int32_t i = 0;
    float f = 0;
    std::string_view s;

    static TField OfInt(std::string_view n, int32_t v) { return {Int, n, v, 0, {}}; }
    static TField OfFloat(std::string_view n, float v) { return {Float, n, 0, v, {}}; }
    static TField OfName(std::string_view n, std::string_view v) { return {Name, n, 0, 0, v}; }
};

class TSavedView {
public:
    // routeFormat as the editor holds it; a MIRO document without templates
    // is saved (and so shown) as TAVA.
    TSavedView(const TMapLists& doc, int32_t routeFormat);

    // The variant the save writes, and the one the editor holds (they differ
    // for a MIRO document without templates, saved with the count 0).
    bool Miro() const { return miro_; }
    bool HeldMiro() const { return heldMiro_; }
    size_t Size(TSection s) const;
    // "template 3", "object 3.0", "keysite 12"
    void AppendLabel(std::string& out, TSection s, size_t index) const;
    // (template, k) of object index: the numbers of its label
    std::pair<int32_t, int32_t> ObjectKey(size_t index) const { return objects_[index]; }
    // Calls f(const TField&) for every field the save writes, in file order.
    template <class F>
    void ForEachField(TSection s, size_t index, F&& f) const;
    // Same saved bytes for record a of this view and record b of other.
    bool Same(TSection s, size_t a, const TSavedView& other, size_t b) const;

    const TMapLists& doc;

private:
    bool miro_;
    bool heldMiro_;
    // (template, k) of every object in file order
    std::vector<std::pair<int32_t, int32_t>> objects_;
    bool SameRoute(const TPopTemplate& x, const TPopTemplate& y, const TSavedView& other) const;
    const T3DObject& Object(size_t i) const
    {
        const auto [t, k] = objects_[i];
        return doc.list3DObjects[static_cast<size_t>(doc.listTemplates[size_t(t)].FirstObject + k)];
    }
};

void AppendValue(std::string& out, const TField& f);
// The fields of one record, each formatted as in the text dump.
std::vector<std::pair<std::string, std::string>> FieldTexts(const TSavedView& v, TSection s, size_t index);

template <class F>
void TSavedView::ForEachField(TSection s, size_t index, F&& f) const
{
    switch (s) {
    case TSection::Template: {
        const TPopTemplate& t = doc.listTemplates[index];
        f(TField::OfInt("objects", t.ObjectCount));
        f(TField::OfInt("type", t.Type));
        f(TField::OfInt("app", t.HasAppObject));
        if (t.HasAppObject != 0)
            f(TField::OfName("app-name", SavedName(t.AppObject)));
        f(TField::OfInt("base", t.HasBaseObject));
        if (t.HasBaseObject != 0)
            f(TField::OfName("base-name", SavedName(t.BaseObject)));
        if (miro_) {
            f(TField::OfInt("route", t.HasRouteObject));
            if (t.HasRouteObject != 0)
                f(TField::OfName("route-name", SavedName(t.RouteObject)));
        }
        break;
    }
    case TSection::Object: {
        const T3DObject& o = Object(index);
        f(TField::OfFloat("x", o.X));
        f(TField::OfFloat("z", o.Z));
        f(TField::OfFloat("heading", o.Heading));
        f(TField::OfName("name", SavedName(o.Name)));
        break;
    }
    case TSection::Keysite: {
        const TKeysitePlacement& k = doc.listKeysites[index];
        f(TField::OfInt("template", k.Template));
        f(TField::OfFloat("x", k.X));
        f(TField::OfFloat("z", k.Z));
        break;
    }
    case TSection::Airbase: {
        const TAirbasePlacement& a = doc.listAirbases[index];
        f(TField::OfFloat("x", a.X));
        f(TField::OfFloat("z", a.Z));
        f(TField::OfName("name", SavedName(a.ObjectName)));
        break;
    }
    case TSection::Sam: {
        const TSamPlacement& p = doc.listSAMs[index];
        f(TField::OfFloat("x", p.X));
        f(TField::OfFloat("z", p.Z));
        break;
    }
    }
}

} // namespace interchange
