/*
 * Turns a document into one compact JSON object holding the variant, the templates with their
 * objects, then keysites, airbases and SAMs. DocWriter walks the lists once and calls done() after
 * each 3D object and each placement. WriteJson uses that call to empty its buffer to the file in
 * pieces, while JsonText ignores it and keeps the whole text in memory. Both end the text with a
 * newline.
 */
#include "tools/JsonForm.h"
#include "tools/Values.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>

namespace tools {

namespace {

// Calls done() after each record, so that the text written so far can go
// out in pieces.
template <class Writer, class Done>
class DocWriter {
public:
    DocWriter(Writer& w, Done done) : w_(w), done_(done) {}

    bool Write(const TMapLists& d, int32_t routeFormat)
    {
        w_.StartObject();
        Key("format");
        w_.String(kJsonFormat);
        Key("version");
        w_.Int(kJsonVersion);
        Key("variant");
        w_.String(routeFormat != 0 ? "miro" : "tava");
        Key("templates");
        w_.StartArray();
        for (const TPopTemplate& t : d.listTemplates) {
            w_.StartObject();
            Int("objectCount", t.ObjectCount);
            Int("type", t.Type);
            Int("appFlag", t.HasAppObject);
            Name("appName", t.AppObject);
            Int("baseFlag", t.HasBaseObject);
            Name("baseName", t.BaseObject);
            Int("routeFlag", t.HasRouteObject);
            Name("routeName", t.RouteObject);
            Key("objects");
            w_.StartArray();
            // A negative ObjectCount is written as it stands above, but the loop then runs zero
            // times and "objects" becomes an empty array.
            for (int32_t k = 0; k < t.ObjectCount; ++k) {
                // The templates share one object list and FirstObject is where this template's run
                // begins: FirstObject 10 with ObjectCount 3 reads entries 10, 11 and 12. The
                // document must hold that whole run.
                const T3DObject& o = d.list3DObjects[size_t(t.FirstObject + k)];
                w_.StartObject();
                Float("x", o.X);
                Float("z", o.Z);
                Float("heading", o.Heading);
                Name("name", o.Name);
                w_.EndObject();
                done_();
            }
            w_.EndArray();
            w_.EndObject();
        }
        w_.EndArray();
        Key("keysites");
        w_.StartArray();
        for (const TKeysitePlacement& k : d.listKeysites) {
            w_.StartObject();
            Int("template", k.Template);
            Float("x", k.X);
            Float("z", k.Z);
            w_.EndObject();
            done_();
        }
        w_.EndArray();
        Key("airbases");
        w_.StartArray();
        for (const TAirbasePlacement& a : d.listAirbases) {
            w_.StartObject();
            Float("x", a.X);
            Float("z", a.Z);
            Name("name", a.ObjectName);
            w_.EndObject();
            done_();
        }
        w_.EndArray();
        Key("sams");
        w_.StartArray();
        for (const TSamPlacement& s : d.listSAMs) {
            w_.StartObject();
            Float("x", s.X);
            Float("z", s.Z);
            w_.EndObject();
            done_();
        }
        w_.EndArray();
        return w_.EndObject();
    }

private:
    void Key(const char* k) { w_.Key(k); }
    void Int(const char* k, int32_t v)
    {
        Key(k);
        w_.Int(v);
    }
    void Float(const char* k, float v)
    {
        Key(k);
        // JSON has no number for NaN or infinity, so those values go out as strings further down.
        if (std::isfinite(v)) {
            char buf[32];
            // Without a precision, to_chars gives the shortest text that reads back as the same
            // float: 0.1f becomes 0.1, not 0.10000000149. Such text fits easily in 32 bytes.
            const auto r = std::to_chars(buf, buf + sizeof buf, v);
            w_.RawValue(buf, size_t(r.ptr - buf), rapidjson::kNumberType);
            return;
        }
        text_.clear();
        AppendFloat(text_, v);
        w_.String(text_.data(), rapidjson::SizeType(text_.size()));
    }
    void Name(const char* k, const std::string& bytes)
    {
        Key(k);
        // plain ASCII (nearly every name) is its own UTF-8
        bool ascii = true;
        for (char c : bytes)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) {
            w_.String(bytes.data(), rapidjson::SizeType(bytes.size()));
            return;
        }
        // JSON text has to be UTF-8, so a name with a byte of 0x80 or above is converted first.
        const std::string utf8 = BytesToUtf8(bytes);
        w_.String(utf8.data(), rapidjson::SizeType(utf8.size()));
    }

    Writer& w_;
    Done done_;
    std::string text_;
};

} // namespace

bool WriteJson(const TMapLists& doc, int32_t routeFormat, std::FILE* out)
{
    // RapidJSON's writer puts characters one at a time, which a string
    // buffer takes more cheaply than a file stream
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    bool ok = true;
    const auto flush = [&] {
        // After one failed write ok stays false and nothing more is written, but the buffer is
        // still cleared, so memory does not grow with the rest of the document.
        ok = ok && std::fwrite(buffer.GetString(), 1, buffer.GetSize(), out) == buffer.GetSize();
        buffer.Clear();
    };
    DocWriter(writer, [&] {
        // 65536 bytes is a threshold, not a limit: the test comes after a record is complete, so a
        // piece can be larger by what was added since the last test.
        if (buffer.GetSize() >= size_t(1) << 16)
            flush();
    }).Write(doc, routeFormat);
    buffer.Put('\n');
    flush();
    // Data may still sit in the stream's own buffer, so a full disk can show up only at this
    // fflush.
    return ok && std::fflush(out) == 0;
}

std::string JsonText(const TMapLists& doc, int32_t routeFormat)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    DocWriter(writer, [] {}).Write(doc, routeFormat);
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

} // namespace tools
