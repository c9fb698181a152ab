#include "interchange/Blocks.h"
#include "interchange/JsonForm.h"
#include "interchange/Values.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

namespace interchange {

namespace {

// The JSON text as a sequence of items, each a piece that can be written
// knowing only its place: the document's head up to "templates":[, each
// template's opening up to "objects":[, each 3D object, each template's
// closing, the opening of each placement section, each placement, and the
// end. Blocks of items can then be written on several threads.
class Items {
public:
    Items(const TMapLists& d, int32_t routeFormat, bool pretty) : d_(d), miro_(routeFormat != 0), pretty_(pretty)
    {
        size_t i = 1; // after the head
        templateStart_.reserve(d.listTemplates.size() + 1);
        for (const TPopTemplate& t : d.listTemplates) {
            templateStart_.push_back(i);
            i += 2 + Objects(t);
        }
        templateStart_.push_back(i);
        keysites_ = i + 1; // item i opens the keysites
        airbases_ = keysites_ + d.listKeysites.size() + 1;
        sams_ = airbases_ + d.listAirbases.size() + 1;
        count_ = sams_ + d.listSAMs.size() + 1; // the last item ends the document
    }
    size_t Count() const { return count_; }

    // Writes items [begin, end) into out.
    void Write(size_t begin, size_t end, rapidjson::StringBuffer& out) const
    {
        Writer w(out);
        for (size_t i = begin; i < end; ++i)
            WriteItem(i, w, out);
    }

private:
    using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

    static size_t Objects(const TPopTemplate& t) { return t.ObjectCount > 0 ? size_t(t.ObjectCount) : 0; }

    void WriteItem(size_t i, Writer& w, rapidjson::StringBuffer& out) const
    {
        // The writer starts afresh for each item; commas between items and
        // the closing brackets are put here.
        w.Reset(out);
        if (i == 0 && pretty_) {
            Put(out, "{\n  \"format\": \"");
            Put(out, kJsonFormat);
            Put(out, "\",\n  \"version\": ");
            Put(out, std::to_string(kJsonVersion));
            Put(out, miro_ ? ",\n  \"variant\": \"miro\"" : ",\n  \"variant\": \"tava\"");
            Put(out, ",\n  \"templates\": [");
        } else if (i == 0) {
            w.StartObject();
            w.Key("format");
            w.String(kJsonFormat);
            w.Key("version");
            w.Int(kJsonVersion);
            w.Key("variant");
            w.String(miro_ ? "miro" : "tava");
            w.Key("templates");
            w.StartArray();
        } else if (i < templateStart_.back()) {
            const size_t t = size_t(std::upper_bound(templateStart_.begin(), templateStart_.end(), i)
                                    - templateStart_.begin() - 1);
            const TPopTemplate& pt = d_.listTemplates[t];
            const size_t j = i - templateStart_[t];
            if (j == 0) {
                Comma(out, t, 4);
                TemplateHead(w, pt);
            } else if (j == 1 + Objects(pt)) {
                Close(out, Objects(pt) > 0, 4);
                Put(out, "}");
            } else {
                Comma(out, j - 1, 6);
                Object(w, d_.list3DObjects[size_t(pt.FirstObject) + j - 1]);
            }
        } else if (i == keysites_ - 1) {
            Close(out, !d_.listTemplates.empty(), 2);
            Put(out, pretty_ ? ",\n  \"keysites\": [" : ",\"keysites\":[");
        } else if (i < airbases_ - 1) {
            const TKeysitePlacement& k = d_.listKeysites[i - keysites_];
            Comma(out, i - keysites_, 4);
            w.StartObject();
            Int(w, "template", k.Template);
            Float(w, "x", k.X);
            Float(w, "z", k.Z);
            w.EndObject();
        } else if (i == airbases_ - 1) {
            Close(out, !d_.listKeysites.empty(), 2);
            Put(out, pretty_ ? ",\n  \"airbases\": [" : ",\"airbases\":[");
        } else if (i < sams_ - 1) {
            const TAirbasePlacement& a = d_.listAirbases[i - airbases_];
            Comma(out, i - airbases_, 4);
            w.StartObject();
            Float(w, "x", a.X);
            Float(w, "z", a.Z);
            Name(w, "name", a.ObjectName);
            w.EndObject();
        } else if (i == sams_ - 1) {
            Close(out, !d_.listAirbases.empty(), 2);
            Put(out, pretty_ ? ",\n  \"sams\": [" : ",\"sams\":[");
        } else if (i < count_ - 1) {
            const TSamPlacement& s = d_.listSAMs[i - sams_];
            Comma(out, i - sams_, 4);
            w.StartObject();
            Float(w, "x", s.X);
            Float(w, "z", s.Z);
            w.EndObject();
        } else {
            Close(out, !d_.listSAMs.empty(), 2);
            Put(out, pretty_ ? "\n}\n" : "}\n");
        }
    }

    static void TemplateHead(Writer& w, const TPopTemplate& t)
    {
        w.StartObject();
        Int(w, "objectCount", t.ObjectCount);
        Int(w, "type", t.Type);
        Int(w, "appFlag", t.HasAppObject);
        Name(w, "appName", t.AppObject);
        Int(w, "baseFlag", t.HasBaseObject);
        Name(w, "baseName", t.BaseObject);
        Int(w, "routeFlag", t.HasRouteObject);
        Name(w, "routeName", t.RouteObject);
        w.Key("objects");
        w.StartArray();
    }
    static void Object(Writer& w, const T3DObject& o)
    {
        w.StartObject();
        Float(w, "x", o.X);
        Float(w, "z", o.Z);
        Float(w, "heading", o.Heading);
        Name(w, "name", o.Name);
        w.EndObject();
    }

    static void Put(rapidjson::StringBuffer& out, std::string_view s)
    {
        for (char c : s)
            out.Put(c);
    }
    // Before every element of an array: a comma but before its first, and
    // in the pretty form a new line indented by `indent`.
    void Comma(rapidjson::StringBuffer& out, size_t index, int indent) const
    {
        if (index > 0)
            out.Put(',');
        NewLine(out, indent);
    }
    // The end of an array; in the pretty form on its own line when the array
    // held anything, its bracket under the line that opened it.
    void Close(rapidjson::StringBuffer& out, bool any, int indent) const
    {
        if (any)
            NewLine(out, indent);
        out.Put(']');
    }
    void NewLine(rapidjson::StringBuffer& out, int indent) const
    {
        if (!pretty_)
            return;
        out.Put('\n');
        for (int k = 0; k < indent; ++k)
            out.Put(' ');
    }
    static void Int(Writer& w, const char* k, int32_t v)
    {
        w.Key(k);
        w.Int(v);
    }
    static void Float(Writer& w, const char* k, float v)
    {
        w.Key(k);
        if (std::isfinite(v)) {
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, v);
            w.RawValue(buf, size_t(r.ptr - buf), rapidjson::kNumberType);
            return;
        }
        const std::string text = FloatText(v);
        w.String(text.data(), rapidjson::SizeType(text.size()));
    }
    static void Name(Writer& w, const char* k, std::string_view bytes)
    {
        w.Key(k);
        // plain ASCII (nearly every name) is its own UTF-8
        bool ascii = true;
        for (char c : bytes)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) {
            w.String(bytes.data(), rapidjson::SizeType(bytes.size()));
            return;
        }
        const std::string utf8 = BytesToUtf8(bytes);
        w.String(utf8.data(), rapidjson::SizeType(utf8.size()));
    }

    const TMapLists& d_;
    bool miro_;
    bool pretty_; // indented, one record a line
    std::vector<size_t> templateStart_; // first item of each template, then the end of the templates
    size_t keysites_ = 0, airbases_ = 0, sams_ = 0; // first item of each section
    size_t count_ = 0;
};

constexpr size_t kItemsPerBlock = 1 << 14;

} // namespace

bool WriteJson(const TMapLists& doc, int32_t routeFormat, std::FILE* out, bool pretty)
{
    const Items items(doc, routeFormat, pretty);
    const size_t blocks = (items.Count() + kItemsPerBlock - 1) / kItemsPerBlock;
    const auto newFormatter = [&]() -> TBlockFormatter {
        auto buffer = std::make_shared<rapidjson::StringBuffer>();
        return [&items, buffer](size_t b, std::string& text) {
            buffer->Clear();
            items.Write(b * kItemsPerBlock, std::min(items.Count(), (b + 1) * kItemsPerBlock), *buffer);
            text.assign(buffer->GetString(), buffer->GetSize());
        };
    };
    const auto put = [&](std::string_view t) { return std::fwrite(t.data(), 1, t.size(), out) == t.size(); };
    return WriteBlocksInOrder(blocks, newFormatter, put) && std::fflush(out) == 0;
}

std::string JsonText(const TMapLists& doc, int32_t routeFormat, bool pretty)
{
    const Items items(doc, routeFormat, pretty);
    rapidjson::StringBuffer buffer;
    items.Write(0, items.Count(), buffer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace interchange
