#include "interchange/TextForm.h"
#include "interchange/Blocks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace interchange {

namespace {

// Lines are built in a plain character buffer: a large map has millions of
// short pieces, and appending each to a std::string cost more than
// formatting them. Made with make_unique_for_overwrite: zeroing the buffer
// cost a small map's dump more than writing it.
class Lines {
public:
    template <class Flush>
    void Ready(Flush&& flush)
    {
        if (kSize - used_ < kLongestFixed)
            flush(*this);
    }
    void Put(std::string_view s)
    {
        if (kSize - used_ < s.size()) {
            Make(s.size());
            if (s.size() > kSize) { // a name of megabytes
                spill.append(s);
                return;
            }
        }
        std::memcpy(buf_.data() + used_, s.data(), s.size());
        used_ += s.size();
    }
    void Put(char c)
    {
        Make(1);
        buf_[used_++] = c;
    }
    void Int(int32_t v)
    {
        Make(16);
        used_ = size_t(std::to_chars(buf_.data() + used_, buf_.data() + kSize, v).ptr - buf_.data());
    }
    void Float(float v)
    {
        if (!std::isfinite(v)) {
            std::string s;
            AppendFloat(s, v);
            Put(s);
            return;
        }
        Make(32);
        used_ = size_t(std::to_chars(buf_.data() + used_, buf_.data() + kSize, v).ptr - buf_.data());
    }
    void Value(const TField& f)
    {
        switch (f.kind) {
        case TField::Int: Int(f.i); break;
        case TField::Float: Float(f.f); break;
        case TField::Name: Quoted(f.s); break;
        }
    }
    // As AppendQuoted; a name of plain characters (nearly all) goes straight
    // into the buffer.
    void Quoted(std::string_view name)
    {
        if (name.size() + 2 <= kLongestFixed) {
            bool plain = true;
            for (char ch : name) {
                const unsigned char c = static_cast<unsigned char>(ch);
                plain = plain && c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
            }
            if (plain) {
                Make(name.size() + 2);
                buf_[used_++] = '"';
                std::memcpy(buf_.data() + used_, name.data(), name.size());
                used_ += name.size();
                buf_[used_++] = '"';
                return;
            }
        }
        quoted_.clear();
        AppendQuoted(quoted_, name);
        Put(quoted_);
    }
    std::string_view Text() const { return {buf_.data(), used_}; }
    void Clear() { used_ = 0; }
    std::string spill; // what went before a piece too long for the buffer

private:
    static constexpr size_t kSize = 1 << 17, kLongestFixed = 1 << 12;
    // Room for n more bytes; only a very long name ever needs the spill.
    void Make(size_t n)
    {
        if (kSize - used_ < n) {
            spill.append(buf_.data(), used_);
            used_ = 0;
        }
    }
    std::string quoted_;
    std::array<char, kSize> buf_;
    size_t used_ = 0;
};

constexpr std::string_view kHeader = "tessera-map text 1 variant=";

// Records [begin, end) of section s into `lines`, handing them to
// flush(lines) whenever the buffer may be short of room.
template <class Flush>
void DumpRange(const TSavedView& v, TSection s, size_t begin, size_t end, Lines& lines, Flush&& flush)
{
    // the label as AppendLabel writes it, without a string in between
    const std::string_view section = SectionName(s);
    for (size_t i = begin; i < end; ++i) {
        lines.Put(section);
        lines.Put(' ');
        if (s == TSection::Object) {
            const auto [t, k] = v.ObjectKey(i);
            lines.Int(t);
            lines.Put('.');
            lines.Int(k);
        } else {
            lines.Int(int32_t(i));
        }
        v.ForEachField(s, i, [&](const TField& f) {
            lines.Put(' ');
            lines.Put(f.name);
            lines.Put('=');
            lines.Value(f);
        });
        lines.Put('\n');
        lines.Ready(flush);
    }
}

// The dump in blocks of records, so that several threads can format it.
struct Block {
    TSection section;
    size_t begin, end;
};

std::vector<Block> Blocks(const TSavedView& v)
{
    constexpr size_t kRecords = 1 << 14;
    std::vector<Block> blocks;
    for (TSection s : kSections)
        for (size_t b = 0, n = v.Size(s); b < n; b += kRecords)
            blocks.push_back({s, b, std::min(n, b + kRecords)});
    return blocks;
}

// The variant the editor holds, as dump --json and check name it: after a
// file too short for its first count that is still MIRO.
std::string Header(const TSavedView& v) { return std::string(kHeader) + (v.HeldMiro() ? "miro\n" : "tava\n"); }

// Appends the block's text to out.
void Format(const TSavedView& v, const Block& b, Lines& lines, std::string& out)
{
    const auto flush = [&](Lines& l) {
        out += l.spill;
        out += l.Text();
        l.spill.clear();
        l.Clear();
    };
    DumpRange(v, b.section, b.begin, b.end, lines, flush);
    flush(lines);
}

} // namespace

bool WriteText(const TSavedView& v, std::FILE* out)
{
    const std::vector<Block> blocks = Blocks(v);
    const auto put = [&](std::string_view t) { return std::fwrite(t.data(), 1, t.size(), out) == t.size(); };
    const auto newFormatter = [&]() -> TBlockFormatter {
        std::shared_ptr<Lines> lines = std::make_unique_for_overwrite<Lines>();
        return [&v, &blocks, lines](size_t b, std::string& text) { Format(v, blocks[b], *lines, text); };
    };
    return put(Header(v)) && WriteBlocksInOrder(blocks.size(), newFormatter, put) && std::fflush(out) == 0;
}

std::string TextDump(const TSavedView& v)
{
    std::string all = Header(v);
    // The buffer is kept between calls: getting a fresh one for each cost
    // more than the dump of a small map (its self-check makes many).
    thread_local std::unique_ptr<Lines> lines;
    if (!lines)
        lines = std::make_unique_for_overwrite<Lines>();
    lines->spill.clear();
    lines->Clear();
    for (const Block& b : Blocks(v))
        Format(v, b, *lines, all);
    return all;
}

} // namespace interchange
