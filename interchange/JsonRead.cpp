/*
 * Reads the JSON form in one pass, without building a tree. The RapidJSON reader sends events to
 * Handler, which keeps a stack of open records and arrays and checks each key and value against
 * the field tables. Scalars land in a pending record, and closing that record checks it for
 * completeness and adds it to the document. The first fault is kept with its path and stops the
 * reader. Parse empties the document before the run and again after a failure, so a partly read
 * one is not left behind.
 */
#include "interchange/JsonForm.h"
#include "interchange/Values.h"
#include "interchange/WholeFile.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cerrno>
#include <climits>
#include <charconv>
#include <cmath>
#include <cstring>

namespace interchange {

namespace {

enum class Kind { Root, Template, Object, Keysite, Airbase, Sam };
// Format, Version and Variant occur only in the root record; they are checked or turned into
// routeFormat as they arrive, with no pending record.
enum class Type { Int, Float, Name, Array, Format, Version, Variant };

struct Field {
    std::string_view key;
    Type type;
    Kind element = Kind::Root; // for arrays
};

struct Shape {
    const Field* fields;
    int count;
};

// A field's place in its table is also its bit in Frame::seen, so a table can hold at most 32
// fields. EndObject demands every listed field, except that a template's objectCount can be
// derived.
constexpr Field kRootFields[] = {{"format", Type::Format},
                                 {"version", Type::Version},
                                 {"variant", Type::Variant},
                                 {"templates", Type::Array, Kind::Template},
                                 {"keysites", Type::Array, Kind::Keysite},
                                 {"airbases", Type::Array, Kind::Airbase},
                                 {"sams", Type::Array, Kind::Sam}};
constexpr Field kTemplateFields[] = {{"objectCount", Type::Int}, {"type", Type::Int},
                                     {"appFlag", Type::Int},     {"appName", Type::Name},
                                     {"baseFlag", Type::Int},    {"baseName", Type::Name},
                                     {"routeFlag", Type::Int},   {"routeName", Type::Name},
                                     {"objects", Type::Array, Kind::Object}};
// Handler::IntTarget and NameTarget go by these places.
static_assert(kTemplateFields[0].key == "objectCount" && kTemplateFields[1].key == "type"
              && kTemplateFields[2].key == "appFlag" && kTemplateFields[3].key == "appName"
              && kTemplateFields[4].key == "baseFlag" && kTemplateFields[5].key == "baseName"
              && kTemplateFields[6].key == "routeFlag");
// FloatTarget goes by these places too: 0 is x, 1 is z and 2 is heading.
constexpr Field kObjectFields[] = {{"x", Type::Float}, {"z", Type::Float}, {"heading", Type::Float}, {"name", Type::Name}};
// The template number takes place 0, so x and z sit at 1 and 2 here, unlike in the other
// placements; FloatTarget depends on that.
constexpr Field kKeysiteFields[] = {{"template", Type::Int}, {"x", Type::Float}, {"z", Type::Float}};
constexpr Field kAirbaseFields[] = {{"x", Type::Float}, {"z", Type::Float}, {"name", Type::Name}};
constexpr Field kSamFields[] = {{"x", Type::Float}, {"z", Type::Float}};

// The count is deduced from the array, so a field added to a table is searched for and required
// without further change here.
template <size_t N>
constexpr Shape ShapeOf(const Field (&f)[N])
{
    return {f, int(N)};
}

Shape ShapeOf(Kind k)
{
    switch (k) {
    case Kind::Root: return ShapeOf(kRootFields);
    case Kind::Template: return ShapeOf(kTemplateFields);
    case Kind::Object: return ShapeOf(kObjectFields);
    case Kind::Keysite: return ShapeOf(kKeysiteFields);
    case Kind::Airbase: return ShapeOf(kAirbaseFields);
    case Kind::Sam: return ShapeOf(kSamFields);
    }
    return {nullptr, 0};
}

// One level of nesting: a record (object) or an array of records.
struct Frame {
    // For an array this is the kind of its elements, which StartObject hands on to each record
    // opened inside it.
    Kind kind;
    bool isArray;
    int field = -1;     // record: the field whose value comes next
    uint32_t seen = 0;  // record: fields given so far
    int64_t items = 0;  // array: records so far
};

class Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
public:
    Handler(TMapLists& doc, int32_t& routeFormat) : doc_(doc), routeFormat_(routeFormat) {}

    TJsonError error;
    bool failed = false;

    // An object is accepted only as the root or as an element of an array; one given as a field's
    // value is refused with what that field expects.
    bool StartObject()
    {
        if (depth_ == 0)
            return Push({Kind::Root, false});
        Frame& f = Top();
        if (!f.isArray)
            return Fail(WrongType(Current()));
        if (f.kind == Kind::Template) {
            tmpl_ = TPopTemplate();
            // Objects are appended to list3DObjects as they are read, so those of this template
            // follow one another from here.
            tmpl_.FirstObject = Count(doc_.list3DObjects);
            objectsGiven_ = 0;
        }
        return Push({f.kind, false});
    }
    bool Key(const char* str, rapidjson::SizeType length, bool)
    {
        Frame& f = Top();
        const Shape s = ShapeOf(f.kind);
        const std::string_view key(str, length);
        // Fields nearly always come in the order dump writes them, so the
        // search starts at the one after the last.
        for (int j = 0; j < s.count; ++j) {
            // Wraps round the table: after "x" in a 3D object, place 1 ("z") is tried first and
            // place 0 last. A new record has field -1, so its search starts at 0.
            const int i = (f.field + 1 + j) % s.count;
            if (key == s.fields[i].key) {
                // Set before the duplicate check so that the error path names the repeated field.
                f.field = i;
                if (f.seen & (1u << i))
                    return Fail("duplicate field");
                f.seen |= 1u << i;
                return true;
            }
        }
        // With no current field, Path() falls back on unknownKey_ for the innermost record.
        f.field = -1;
        unknownKey_ = std::string(key);
        return Fail("unknown field");
    }
    bool EndObject(rapidjson::SizeType)
    {
        Frame& f = Top();
        const Shape s = ShapeOf(f.kind);
        // From here a fault concerns the whole record, so its path must not end in the last field
        // read.
        f.field = -1;
        // A template may leave its objectCount out: it is then the number
        // of objects given. One that is given must still agree with them.
        if (f.kind == Kind::Template && !(f.seen & 1u)) {
            if (objectsGiven_ > INT32_MAX)
                return Fail("more 3D objects than an objectCount can hold");
            tmpl_.ObjectCount = static_cast<int32_t>(objectsGiven_);
            f.seen |= 1u;
        }
        for (int i = 0; i < s.count; ++i)
            if (!(f.seen & (1u << i)))
                return Fail("missing field \"" + std::string(s.fields[i].key) + "\"");
        // Finish comes before Pop, because a fault in it needs this record still on the stack for
        // its path.
        return Finish(f.kind) && Pop();
    }
    bool StartArray()
    {
        // Current() is null directly inside an array, so an array within an array is refused as
        // well as one given for a scalar field.
        if (depth_ == 0 || Top().isArray || Current() == nullptr || Current()->type != Type::Array)
            return Fail(depth_ == 0 ? "expected an object" : WrongType(Current()));
        return Push({Current()->element, true});
    }
    bool EndArray(rapidjson::SizeType) { return Pop(); }

    // kParseNumbersAsStringsFlag makes the reader deliver numbers here as text, so each is
    // converted straight to its field's type, without passing through a double.
    bool RawNumber(const char* str, rapidjson::SizeType length, bool)
    {
        const Field* field = Value();
        if (!field)
            return false;
        const std::string_view text(str, length);
        switch (field->type) {
        case Type::Int:
        case Type::Version: {
            int32_t v = 0;
            // The grammar is already checked, so a refused text without a point or exponent can
            // only be too large: 3000000000 is reported as outside int32, 1.5 as not an integer.
            if (!ParseInt(text, v))
                return Fail(text.find_first_of(".eE") != std::string_view::npos ? "expected an integer"
                                                                                : "number outside int32");
            if (field->type == Type::Version)
                return v == kJsonVersion || Fail("unsupported version " + std::string(text));
            *IntTarget() = v;
            return true;
        }
        case Type::Float: {
            // the reader has checked the grammar, so the conversion is all that is left
            float& v = *FloatTarget();
            // from_chars ignores the locale and reports a value beyond the type's range, such as
            // 1e39, as an error instead of storing infinity.
            const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            if (r.ec != std::errc() || r.ptr != text.data() + text.size())
                return Fail("number outside float32");
            return true;
        }
        default: return Fail(WrongType(field));
        }
    }
    bool String(const char* str, rapidjson::SizeType length, bool)
    {
        const Field* field = Value();
        if (!field)
            return false;
        const std::string_view text(str, length);
        switch (field->type) {
        case Type::Name:
            return Utf8ToBytes(text, *NameTarget()) || Fail("a name character above U+00FF (or not UTF-8)");
        case Type::Float: {
            float& v = *FloatTarget();
            // A finite number in quotes, such as "1.5", is refused, so each value has one accepted
            // JSON type.
            if (!ParseFloat(text, v) || std::isfinite(v)) // only the non-finite forms are strings
                return Fail(WrongType(field));
            return true;
        }
        case Type::Format:
            return text == kJsonFormat || Fail(std::string("not a \"") + kJsonFormat + "\" document");
        case Type::Variant:
            if (text != "tava" && text != "miro")
                return Fail("expected \"tava\" or \"miro\"");
            routeFormat_ = text == "miro" ? 1 : 0;
            return true;
        default: return Fail(WrongType(field));
        }
    }
    // No field takes null or a boolean. The numeric overloads below refuse too, since the base
    // class would accept their values silently.
    bool Null() { return Other(); }
    bool Bool(bool) { return Other(); }
    bool Int(int) { return Other(); }
    bool Uint(unsigned) { return Other(); }
    bool Int64(int64_t) { return Other(); }
    bool Uint64(uint64_t) { return Other(); }
    bool Double(double) { return Other(); }

    // Each frame adds its part from the outside in: root field templates, 3 records done, field
    // objects, 0 done and field x give "$.templates[3].objects[0].x".
    std::string Path() const
    {
        std::string p = "$";
        for (int i = 0; i < depth_; ++i) {
            const Frame& f = stack_[i];
            if (f.isArray) {
                p += "[" + std::to_string(f.items) + "]";
            } else if (f.field >= 0) {
                p += ".";
                p += ShapeOf(f.kind).fields[f.field].key;
            } else if (!unknownKey_.empty() && i == depth_ - 1) {
                p += "." + unknownKey_;
            }
        }
        return p;
    }

private:
    // The field tables allow no more than these five levels; the check in Push also keeps stack_
    // within its bounds.
    static constexpr int kMaxDepth = 5; // root, templates, template, objects, object

    Frame& Top() { return stack_[depth_ - 1]; }
    // Null outside any record, directly inside an array, or when no known key has been read.
    const Field* Current()
    {
        if (depth_ == 0 || Top().isArray || Top().field < 0)
            return nullptr;
        return &ShapeOf(Top().kind).fields[Top().field];
    }
    // The field a scalar value belongs to, or null after reporting why not.
    const Field* Value()
    {
        const Field* f = Current();
        if (!f)
            Fail("expected an object");
        return f;
    }
    static std::string WrongType(const Field* f)
    {
        if (!f)
            return "expected an object";
        switch (f->type) {
        case Type::Int: return "expected an integer";
        case Type::Float: return "expected a number, \"inf\", \"-inf\" or \"nan:0x\" and 8 hex digits";
        case Type::Name: return "expected a string";
        case Type::Array: return "expected an array";
        case Type::Format: return std::string("expected \"") + kJsonFormat + "\"";
        case Type::Version: return "expected an integer";
        case Type::Variant: return "expected \"tava\" or \"miro\"";
        }
        return "unexpected value";
    }
    // Value() may already have reported a fault; Fail keeps the first, so the second call changes
    // nothing.
    bool Other() { return Fail(WrongType(Value())); }

    bool Push(Frame f)
    {
        if (depth_ == kMaxDepth)
            return Fail("nested too deeply");
        stack_[depth_++] = f;
        return true;
    }
    bool Pop()
    {
        --depth_;
        // Counting a record only once it is closed makes items the index of the one being read:
        // after three templates, a fault in the next shows [3].
        if (depth_ > 0 && Top().isArray)
            ++Top().items;
        return true;
    }
    // Takes the path at once, while the stack still shows where the fault lies. It returns false
    // so that callers can pass the result to the reader, which then stops.
    bool Fail(std::string fault)
    {
        if (!failed) {
            failed = true;
            error = {Path(), std::move(fault)};
        }
        return false;
    }

    // The targets go by the field's place in kTemplateFields and the rest.
    int32_t* IntTarget()
    {
        // Tested first, because a keysite's template has place 0, which means objectCount in a
        // template.
        if (Top().kind == Kind::Keysite)
            return &ks_.Template;
        switch (Top().field) {
        case 0: return &tmpl_.ObjectCount;
        case 1: return &tmpl_.Type;
        case 2: return &tmpl_.HasAppObject;
        case 4: return &tmpl_.HasBaseObject;
        default: return &tmpl_.HasRouteObject;
        }
    }
    float* FloatTarget()
    {
        const int i = Top().field;
        switch (Top().kind) {
        case Kind::Object: return i == 0 ? &obj_.X : i == 1 ? &obj_.Z : &obj_.Heading;
        case Kind::Keysite: return i == 1 ? &ks_.X : &ks_.Z;
        case Kind::Airbase: return i == 0 ? &ab_.X : &ab_.Z;
        default: return i == 0 ? &sam_.X : &sam_.Z;
        }
    }
    std::string* NameTarget()
    {
        const int i = Top().field;
        switch (Top().kind) {
        // The name is gathered in a plain string, and Finish builds the TName once the object is
        // complete.
        case Kind::Object: return &objName_;
        case Kind::Airbase: return &ab_.ObjectName;
        default: return i == 3 ? &tmpl_.AppObject : i == 5 ? &tmpl_.BaseObject : &tmpl_.RouteObject;
        }
    }

    // A record is complete: add it to the document.
    bool Finish(Kind k)
    {
        switch (k) {
        case Kind::Root: break;
        case Kind::Template: {
            // A negative count stands for no objects but is stored as given: -1 with an empty
            // array passes, -1 with one object fails. WriteJson counts the same way.
            const int64_t expected = tmpl_.ObjectCount > 0 ? tmpl_.ObjectCount : 0;
            if (objectsGiven_ != expected)
                return Fail("objectCount " + std::to_string(tmpl_.ObjectCount) + " disagrees with the "
                            + std::to_string(objectsGiven_) + " objects given");
            doc_.listTemplates.push_back(std::move(tmpl_));
            break;
        }
        case Kind::Object:
            obj_.Name = TName(std::string_view(objName_));
            doc_.list3DObjects.push_back(std::move(obj_));
            // The old record has been moved from, so the next one starts from a fresh value.
            obj_ = T3DObject();
            objName_.clear();
            ++objectsGiven_;
            break;
        // Needs no reset: the template, x and z are all required, so the next keysite overwrites
        // them before it is added.
        case Kind::Keysite: doc_.listKeysites.push_back(ks_); break;
        case Kind::Airbase:
            doc_.listAirbases.push_back(std::move(ab_));
            ab_ = TAirbasePlacement();
            break;
        case Kind::Sam: doc_.listSAMs.push_back(sam_); break;
        }
        return true;
    }

    TMapLists& doc_;
    int32_t& routeFormat_;
    Frame stack_[kMaxDepth];
    int depth_ = 0;
    std::string unknownKey_;
    TPopTemplate tmpl_;
    // 64 bits wide, so that EndObject can detect a count beyond int32 before narrowing it.
    int64_t objectsGiven_ = 0;
    T3DObject obj_;
    std::string objName_; // decoded here, then held by obj_
    TKeysitePlacement ks_;
    TAirbasePlacement ab_;
    TSamPlacement sam_;
};

// Strings are not checked for UTF-8 here: a key that is not valid UTF-8
// matches no field, and a name is decoded strictly by Utf8ToBytes. The
// recursive parser is safe: the handler refuses nesting deeper than
// kMaxDepth before the reader descends into it. The input is parsed in
// place, so strings and numbers are not copied once more.
constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;

// text[size] must be NUL; the text is changed where strings are decoded.
bool Parse(char* text, size_t size, TMapLists& doc, int32_t& routeFormat, TJsonError& error)
{
    ClearDocument(doc);
    routeFormat = 0;
    Handler h(doc, routeFormat);
    rapidjson::Reader reader;
    rapidjson::InsituStringStream stream(text);
    const rapidjson::ParseResult r = reader.Parse<kFlags>(stream, h);
    // Checked first: a refusal by the handler also makes the reader report an error, but only the
    // handler's own message says what was wrong.
    if (h.failed) {
        error = h.error;
    } else if (r.IsError()) {
        error = {h.Path(), std::string("JSON syntax error at byte ") + std::to_string(r.Offset()) + ": "
                               + rapidjson::GetParseError_En(r.Code())};
    } else if (stream.Tell() < size) {
        // the reader stops at a NUL byte as if the input ended there
        error = {"$", "NUL byte at byte " + std::to_string(stream.Tell())};
    } else {
        return true;
    }
    // Reached by each failing branch; records added before the fault are dropped.
    ClearDocument(doc);
    return false;
}

} // namespace

bool ReadJson(std::FILE* in, TMapLists& doc, int32_t& routeFormat, TJsonError& error)
{
    // Must outlive the parse, which decodes strings inside this buffer.
    TWholeFile input;
    if (!input.Read(fileno(in))) {
        ClearDocument(doc);
        error = {"$", std::string("cannot read: ") + std::strerror(errno)};
        return false;
    }
    return Parse(input.Data(), input.Size(), doc, routeFormat, error);
}

bool ReadJson(const char* data, size_t size, TMapLists& doc, int32_t& routeFormat, TJsonError& error)
{
    // Parsing in place changes the text, so the caller's const data is copied; std::string also
    // supplies the NUL that Parse needs at text[size].
    std::string text(data, size);
    return Parse(text.data(), size, doc, routeFormat, error);
}

} // namespace interchange
