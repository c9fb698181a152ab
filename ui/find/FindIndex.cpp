/*
 * Keeps the searchable text of a map as folded lines with bitmaps over them, and answers a phrase
 * with one bit per entry. Build fingerprints the records of each segment, folds the changed ones
 * again through Reset, Add and Finish, in that order, and then lets Place give each segment its
 * range of entry numbers. Search ANDs the bitmaps to find candidates, compares the text where they
 * cannot decide, and caches the result by phrase. At and EntryOf translate between entry numbers
 * and records, and hold only for the last Build.
 */
#include "ui/find/FindIndex.h"

#include "platform/TextFormat.h"
#include "ui/common/Lines.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace findtext {

namespace {

// A byte as Find compares it: lower case; 0 for a blank (folded into runs).
struct TFoldTable {
    std::array<unsigned char, 256> fold {};
    std::array<uint8_t, 256> cls {};
    TFoldTable()
    {
        for (int c = 0; c < 256; ++c) {
            int f = c;
            // Upper case lies 32 below lower case in ASCII and in this Latin-1 range: 'A' (65)
            // becomes 'a' (97). 0xD7 is the multiplication sign and has no lower case.
            if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
                f = c + 32;
            fold[size_t(c)] = (c == ' ' || c == '\t') ? 0 : (unsigned char)f;
            // Letters, digits and the characters of the lines have a class of
            // their own; the rest share the remaining classes.
            int k = 44 + f % 20;
            if (f >= 'a' && f <= 'z')
                k = f - 'a';
            else if (f >= '0' && f <= '9')
                k = 26 + f - '0';
            else if (const char* p = std::strchr(" #=.,-_+", f); p && f != 0)
                k = 36 + int(p - " #=.,-_+");
            cls[size_t(c)] = uint8_t(k);
        }
        // A tab folds to a space, so it must have the space's class; the loop gave it a shared
        // one.
        cls[' '] = cls['\t'] = 36;
    }
};
const TFoldTable kTable;
constexpr int kExactClasses = 44;

// Writes text folded at `to`, which has room for text.size() bytes (folded
// text is never longer); returns the end and adds the classes to mask.
char* WriteFolded(char* to, std::string_view text, uint64_t& mask)
{
    // Starts anew for each text, so a leading run of blanks also becomes one space: "\t A  b"
    // gives " a b".
    bool blank = false;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            break;
        const unsigned char f = kTable.fold[c];
        if (f == 0) {
            if (!blank)
                *to++ = ' ';
            blank = true;
            mask |= uint64_t(1) << 36;
            continue;
        }
        blank = false;
        *to++ = char(f);
        mask |= uint64_t(1) << kTable.cls[c];
    }
    return to;
}

// A fingerprint step: every value changes it, in any position.
struct THash {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    void Add(uint64_t v) { h = (h ^ v) * 0xBF58476D1CE4E5B9ull + 0x94D049BB133111EBull; }
    void Add(float f) { Add(uint64_t(std::bit_cast<uint32_t>(f))); }
    void Add(std::string_view s)
    {
        const size_t n = s.size();
        uint64_t word = 0;
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::memcpy(&word, s.data() + i, 8);
            Add(word);
        }
        // At most 7 bytes are left, so the top byte of a little-endian word is free for the
        // length. A 10-byte text adds one full word, then 2 bytes with 10 above them. Without the
        // length, "ab" and "ab" with a NUL after it would look the same.
        word = 0;
        std::memcpy(&word, s.data() + i, n - i);
        Add(word ^ (uint64_t(n) << 56));
    }
};

// Rounds up: 0 bits need 0 words, 64 need 1 and 65 need 2.
size_t WordsFor(size_t bits) { return (bits + 63) / 64; }

// The bits set in a word, inline: without a popcount instruction in the
// target, std::popcount is a library call per word.
size_t Ones(uint64_t w)
{
    // Counts within pairs of bits, then groups of four, then bytes; the multiplication adds all
    // eight bytes into the top one, where the largest sum, 64, still fits.
    w = w - ((w >> 1) & 0x5555555555555555ull);
    w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
    w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return size_t((w * 0x0101010101010101ull) >> 56);
}

// The bitmap of two neighbouring folded characters.
size_t PairOf(char a, char b) { return (static_cast<unsigned char>(a) * 33u + static_cast<unsigned char>(b)) & 255u; }

} // namespace

std::string Folded(std::string_view text)
{
    std::string out(text.size(), '\0');
    uint64_t mask = 0;
    out.resize(size_t(WriteFolded(out.data(), text, mask) - out.data()));
    return out;
}

// ---------------------------------------------------------------- result

size_t TFindResult::Next(size_t entry, bool inclusive) const
{
    // Past this test some bit is set, so the two passes below are sure to meet it.
    if (count_ == 0)
        return kNone;
    const size_t bits = bits_.size() * 64;
    // kNone also works as a start: it lies past the end, or overflows to 0 when 1 is added, and
    // both begin at the first entry. With matches 5 and 70, Next(70, false) starts at 71, finds
    // nothing more in word 1, wraps and returns 5.
    size_t from = inclusive ? entry : entry + 1;
    if (from >= bits)
        from = 0;
    for (int pass = 0; pass < 2; ++pass) {
        size_t w = from / 64;
        uint64_t word = w < bits_.size() ? bits_[w] & (~uint64_t(0) << (from % 64)) : 0;
        while (true) {
            if (word != 0)
                return w * 64 + size_t(std::countr_zero(word));
            if (++w >= bits_.size())
                break;
            word = bits_[w];
        }
        from = 0; // wrap
    }
    return kNone;
}

size_t TFindResult::Previous(size_t entry) const
{
    if (count_ == 0)
        return kNone;
    const size_t bits = bits_.size() * 64;
    size_t to = std::min(entry, bits); // search below `to`
    for (int pass = 0; pass < 2; ++pass) {
        if (to > 0) {
            size_t w = (to - 1) / 64;
            // The number of low bits of word w that lie below `to`; a shift by 64 is undefined, so
            // a whole word is treated apart. With matches 5 and 70, Previous(70) keeps the 6 bits
            // for 64 to 69, finds none and goes down to 5. Previous(5) wraps to the top and
            // returns 70.
            const int keep = int((to - 1) % 64) + 1;
            uint64_t word = bits_[w] & (keep == 64 ? ~uint64_t(0) : (uint64_t(1) << keep) - 1);
            while (true) {
                if (word != 0)
                    return w * 64 + 63 - size_t(std::countl_zero(word));
                if (w == 0)
                    break;
                word = bits_[--w];
            }
        }
        to = bits; // wrap
    }
    return kNone;
}

size_t TFindResult::Rank(size_t entry) const
{
    size_t rank = 0;
    const size_t w = std::min(entry / 64, bits_.size());
    for (size_t i = 0; i < w; ++i)
        rank += Ones(bits_[i]);
    // The mask includes entry itself. For bit 63 the shifted 2 drops out, and 0 - 1 keeps all 64
    // bits, as wanted. With matches 5 and 70, Rank(70) is 1 + 1 = 2.
    if (w < bits_.size())
        rank += Ones(bits_[w] & ((uint64_t(2) << (entry % 64)) - 1));
    return rank;
}

// ---------------------------------------------------------------- index

void TFindIndex::TSegment::Reset(size_t n, bool withPairs)
{
    // n is the number of entries to come and must be exact: the bitmaps get their size here and do
    // not grow in Add, and Finish takes their layout from count.
    count = 0;
    used = 0;
    text.clear();
    start.clear();
    start.reserve(n + 1);
    classes.assign(WordsFor(n) * kClasses, 0);
    pairs.assign(withPairs ? WordsFor(n) * kPairs : 0, 0);
}

void TFindIndex::TSegment::Add(std::string_view raw)
{
    const size_t from = used;
    start.push_back(from);
    // Folding does not lengthen a text, so room for the raw bytes is enough. The text may be
    // larger than used until Finish cuts it.
    if (text.size() < used + raw.size())
        text.resize(std::max(text.size() * 2, used + raw.size() + 4096));
    uint64_t mask = 0;
    used = size_t(WriteFolded(text.data() + used, raw, mask) - text.data());
    // Entry 70 is bit 6 of word 1.
    const size_t word = count / 64;
    const uint64_t bit = uint64_t(1) << (count % 64);
    uint64_t* block = classes.data() + word * kClasses;
    for (; mask != 0; mask &= mask - 1)
        block[std::countr_zero(mask)] |= bit;
    if (!pairs.empty()) {
        uint64_t* pairBlock = pairs.data() + word * kPairs;
        // Starts at the entry's second character, so no pair joins it to the entry before.
        for (size_t i = from + 1; i < used; ++i)
            pairBlock[PairOf(text[i - 1], text[i])] |= bit;
    }
    ++count;
}

namespace {

// Block by block (word w's kinds side by side) to kind by kind.
void TurnRound(std::vector<uint64_t>& bits, size_t kinds, size_t words)
{
    // Segments without pairs come through here with an empty vector.
    if (bits.empty())
        return;
    std::vector<uint64_t> out(bits.size());
    // With 64 kinds and 2 words, word 1 of kind 3 moves from 1 * 64 + 3 = 67 to 3 * 2 + 1 = 7,
    // next to word 0 of the same kind.
    for (size_t w = 0; w < words; ++w)
        for (size_t k = 0; k < kinds; ++k)
            out[k * words + w] = bits[w * kinds + k];
    bits = std::move(out);
}

} // namespace

void TFindIndex::TSegment::Finish()
{
    text.resize(used);
    // The closing offset gives the last entry its end. It also leaves start non-empty for a
    // segment with no entries, which is how Build tells an empty segment from one not yet built.
    start.push_back(used);
    TurnRound(classes, kClasses, WordsFor(count));
    TurnRound(pairs, kPairs, WordsFor(count));
}

// Fingerprints and start offsets go too, so the next Build indexes every segment again.
void TFindIndex::Clear() { *this = TFindIndex(); }

void TFindIndex::Build(const TMapLists& doc)
{
    const char separator = platform::DecimalSeparator();
    bool changed = false;

    {
        // Covers what the template entries are made of: type, run of objects and names. Order
        // counts, so swapping two templates changes it as well.
        THash h;
        for (const TPopTemplate& t : doc.listTemplates) {
            h.Add(uint64_t(uint32_t(t.Type)) << 32 | uint32_t(t.ObjectCount));
            h.Add(uint64_t(uint32_t(t.FirstObject)));
            h.Add(t.AppObject);
            h.Add(t.BaseObject);
            h.Add(t.RouteObject);
        }
        for (const T3DObject& o : doc.list3DObjects)
            h.Add(o.Name);
        h.Add(doc.listTemplates.size());
        TSegment& s = segments_[kTemplates];
        // The second test covers the first Build, whatever the hash happens to be.
        if (h.h != s.fingerprint || s.start.empty()) {
            // One entry per template and one per object in its run. A negative count adds none,
            // matching the loop below.
            size_t n = doc.listTemplates.size();
            for (const TPopTemplate& t : doc.listTemplates)
                n += size_t(std::max(0, t.ObjectCount));
            s.Reset(n, false);
            // Only an estimate that saves growing: templates that share objects need more, and Add
            // then enlarges the text.
            size_t bytes = 0;
            for (const T3DObject& o : doc.list3DObjects)
                bytes += o.Name.size();
            for (const TPopTemplate& t : doc.listTemplates)
                bytes += 16 + t.AppObject.size() + t.BaseObject.size() + t.RouteObject.size();
            s.text.resize(bytes);
            templateEntry_.clear();
            templateEntry_.reserve(doc.listTemplates.size());
            names_.Reset(doc.listTemplates.size(), false);
            std::string names;
            for (const TPopTemplate& t : doc.listTemplates) {
                // Templates with 2 and 1 objects give entries 0, 1, 2 and 3, 4, so templateEntry_
                // holds 0 and 3. At and EntryOf depend on this order.
                templateEntry_.push_back(s.count);
                // Each name after a byte no phrase holds, so that a phrase
                // never runs from one into the next; the type before them.
                names.clear();
                for (const std::string* name : {&t.AppObject, &t.BaseObject, &t.RouteObject}) {
                    names.push_back('\x01');
                    // Through c_str, so a NUL inside one name ends only that name; folding stops
                    // at a NUL and would lose the names after it.
                    names.append(name->c_str());
                }
                // Without the type number, so that typing a number does not find the keysites of a
                // template by its type.
                names_.Add(names);
                s.Add(std::to_string(t.Type) + names);
                for (int32_t k = 0; k < t.ObjectCount; ++k)
                    s.Add(doc.list3DObjects[size_t(t.FirstObject + k)].Name);
            }
            s.Finish();
            names_.Finish();
            s.fingerprint = h.h;
            changed = true;
        }
    }

    auto placements = [&](int segment, const auto& list, auto line, auto hashOne) {
        THash h;
        // The lines show the separator, so a change of it must rebuild them even when no record
        // changed.
        h.Add(uint64_t(uint8_t(separator)));
        h.Add(list.size());
        for (const auto& r : list)
            hashOne(h, r);
        TSegment& s = segments_[size_t(segment)];
        if (h.h == s.fingerprint && !s.start.empty())
            return;
        s.Reset(list.size(), true);
        // A guess at the length of a line; Add enlarges the text if it is short.
        s.text.resize(list.size() * 48);
        for (size_t i = 0; i < list.size(); ++i)
            s.Add(line(int32_t(i), list[i]));
        s.Finish();
        s.fingerprint = h.h;
        changed = true;
    };
    placements(kKeysites, doc.listKeysites, KeysiteLine, [](THash& h, const TKeysitePlacement& k) {
        h.Add(uint64_t(uint32_t(k.Template)) << 32 | std::bit_cast<uint32_t>(k.X));
        h.Add(k.Z);
    });
    placements(kAirbases, doc.listAirbases, AirbaseLine, [](THash& h, const TAirbasePlacement& a) {
        h.Add(uint64_t(std::bit_cast<uint32_t>(a.X)) << 32 | std::bit_cast<uint32_t>(a.Z));
        h.Add(a.ObjectName);
    });
    placements(kSams, doc.listSAMs, SamLine, [](THash& h, const TSamPlacement& s) {
        h.Add(uint64_t(std::bit_cast<uint32_t>(s.X)) << 32 | std::bit_cast<uint32_t>(s.Z));
    });
    // Kept apart from the fingerprints so that Search can go from keysite to template without the
    // document.
    keysiteTemplate_.resize(doc.listKeysites.size());
    for (size_t i = 0; i < doc.listKeysites.size(); ++i)
        keysiteTemplate_[i] = doc.listKeysites[i].Template;

    // One changed segment spoils every cached result: the entry numbers after it may move, and
    // keysites also match by template names. An empty phrase frees the slot but keeps its bitmap's
    // memory.
    if (changed)
        for (TCached& c : cache_)
            c.phrase.clear();
    Place();
}

void TFindIndex::Place()
{
    size_t base = 0;
    for (TSegment& s : segments_) {
        // Each base falls on a whole word, so a segment's bits can be read and written from a word
        // of their own. Counts of 70, 3, 0 and 1 give bases 0, 128, 192 and 192, and a total of
        // 256.
        s.base = base;
        base += WordsFor(s.count) * 64;
    }
    total_ = base;
}

TMatch TFindIndex::At(size_t entry) const
{
    using A = TMatch::TArea;
    static constexpr A kAreas[] = {A::Template, A::Keysite, A::Airbase, A::Sam};
    // From the last segment down, so that the first base not above entry decides. An empty segment
    // shares its base with the next one, which is thus tried first.
    for (int k = kSegments - 1; k >= 0; --k) {
        const TSegment& s = segments_[size_t(k)];
        if (entry < s.base)
            continue;
        const size_t local = entry - s.base;
        // One of the unused numbers that fill a segment's last word, or one past the end, such as
        // kNone.
        if (local >= s.count)
            return {};
        if (k != kTemplates)
            return {kAreas[k], int32_t(local), -1};
        const auto it = std::upper_bound(templateEntry_.begin(), templateEntry_.end(), local) - 1;
        const auto t = int32_t(it - templateEntry_.begin());
        if (*it == local)
            return {A::Template, t, -1};
        return {A::Object, t, int32_t(local - *it - 1)};
    }
    return {};
}

size_t TFindIndex::EntryOf(const TMatch& m) const
{
    using A = TMatch::TArea;
    auto place = [&](int k, int64_t local) {
        const TSegment& s = segments_[size_t(k)];
        return local >= 0 && size_t(local) < s.count ? s.base + size_t(local) : TFindResult::kNone;
    };
    switch (m.area) {
    case A::Template:
    case A::Object: {
        if (m.index < 0 || size_t(m.index) >= templateEntry_.size())
            return TFindResult::kNone;
        const size_t t = templateEntry_[size_t(m.index)];
        // The template's run ends where the next begins. Without this limit, a line number too
        // high would name the next template's entry.
        const size_t end = size_t(m.index) + 1 < templateEntry_.size() ? templateEntry_[size_t(m.index) + 1]
                                                                      : segments_[kTemplates].count;
        if (m.area == A::Template)
            return place(kTemplates, int64_t(t));
        if (m.line < 0 || t + 1 + size_t(m.line) >= end)
            return TFindResult::kNone;
        return place(kTemplates, int64_t(t + 1 + size_t(m.line)));
    }
    case A::Keysite:
        return place(kKeysites, m.index);
    case A::Airbase:
        return place(kAirbases, m.index);
    case A::Sam:
        break;
    }
    return place(kSams, m.index);
}

size_t TFindIndex::KindBegin(TPlacementKind kind) const
{
    return segments_[kind == TPlacementKind::Keysite ? kKeysites : kind == TPlacementKind::Airbase ? kAirbases : kSams]
        .base;
}

size_t TFindIndex::KindEnd(TPlacementKind kind) const
{
    const TSegment& s
        = segments_[kind == TPlacementKind::Keysite ? kKeysites : kind == TPlacementKind::Airbase ? kAirbases : kSams];
    // Ends at the last record, not at the next segment's base, which may lie up to 63 entries
    // further on.
    return s.base + s.count;
}

bool TFindIndex::Contains(const TSegment& s, size_t i, std::string_view phrase) const
{
    // Looks only at the entry's own bytes, so a phrase cannot match across two neighbouring
    // entries.
    const size_t from = s.start[i], length = s.start[i + 1] - from;
    return length >= phrase.size() && memmem(s.text.data() + from, length, phrase.data(), phrase.size()) != nullptr;
}

void TFindIndex::SearchSegment(const TSegment& s, std::string_view phrase, const uint64_t* narrower,
                               uint64_t* out) const
{
    // The phrase must be folded and not empty. Its class rows also clear the bits past the last
    // entry; with no rows those bits would stay candidates.
    uint64_t needed = 0;
    for (char c : phrase)
        needed |= uint64_t(1) << kTable.cls[static_cast<unsigned char>(c)];
    // A single character with a class of its own needs no look at the text: the class bit already
    // is the answer.
    const bool exact = phrase.size() == 1 && kTable.cls[static_cast<unsigned char>(phrase[0])] < kExactClasses;
    // The classes and pairs the phrase holds.
    std::vector<size_t> classes, pairs;
    for (uint64_t m = needed; m != 0; m &= m - 1)
        classes.push_back(size_t(std::countr_zero(m)));
    if (!s.pairs.empty())
        for (size_t i = 1; i < phrase.size(); ++i) {
            const size_t pair = PairOf(phrase[i - 1], phrase[i]);
            // A phrase such as "1111" has one pair three times; one row is enough.
            if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
                pairs.push_back(pair);
        }
    const size_t words = WordsFor(s.count);
    std::vector<const uint64_t*> rows;
    for (size_t c : classes)
        rows.push_back(s.classes.data() + c * words);
    for (size_t p : pairs)
        rows.push_back(s.pairs.data() + p * words);
    for (size_t w = 0; w < words; ++w) {
        uint64_t candidates = narrower ? narrower[w] : ~uint64_t(0);
        for (const uint64_t* row : rows)
            candidates &= row[w];
        // out[w] is left as it was, so the caller must hand over zeroed words.
        if (candidates == 0)
            continue;
        if (exact) {
            out[w] = candidates;
            continue;
        }
        uint64_t found = 0;
        // Shared classes, hashed pairs and the order of the characters can all let a wrong entry
        // through, so the text decides.
        for (uint64_t b = candidates; b != 0; b &= b - 1) {
            const int bit = std::countr_zero(b);
            if (Contains(s, w * 64 + size_t(bit), phrase))
                found |= uint64_t(1) << bit;
        }
        out[w] = found;
    }
}

const TFindResult& TFindIndex::Search(std::string_view typed)
{
    const std::string phrase = Folded(typed);
    // The byte between a template's names is never part of a phrase.
    if (phrase.empty() || typed.find_first_of(std::string_view("\0\x01", 2)) != std::string_view::npos) {
        none_.bits_.assign(total_ / 64, 0);
        none_.count_ = 0;
        return none_;
    }
    // Serves as the clock for the slots' last use.
    ++searches_;
    // Searched before: the same result. Else a free slot, or the one used
    // longest ago.
    TCached* slot = &cache_[0];
    for (TCached& c : cache_) {
        if (!c.phrase.empty() && c.phrase == phrase) {
            c.used = searches_;
            return c.result;
        }
        const bool free = c.phrase.empty(), slotFree = slot->phrase.empty();
        // A free slot beats a used one; between two alike, the smaller last use wins.
        if (free != slotFree ? free : c.used < slot->used)
            slot = &c;
    }
    // The longest phrase searched before that this one holds: its matches
    // are the only candidates.
    const TFindResult* narrower = nullptr;
    size_t longest = 0;
    // The phrase may hold the earlier one anywhere, not only at its start: what holds "sand" also
    // holds "and". The slot to be filled is left out because its bits are zeroed next.
    for (const TCached& c : cache_)
        if (&c != slot && !c.phrase.empty() && c.phrase.size() >= longest && phrase.find(c.phrase) != std::string::npos) {
            narrower = &c.result;
            longest = c.phrase.size();
        }

    TFindResult& result = slot->result;
    result.bits_.assign(total_ / 64, 0);
    result.count_ = 0;
    for (const TSegment& s : segments_)
        SearchSegment(s, phrase, narrower ? narrower->bits_.data() + s.base / 64 : nullptr,
                      result.bits_.data() + s.base / 64);

    // A keysite matches by its template's names too.
    std::vector<uint64_t> byName(WordsFor(names_.count), 0);
    // Not narrowed: these bits count templates, while the cached ones count entries of the index.
    SearchSegment(names_, phrase, nullptr, byName.data());
    if (std::any_of(byName.begin(), byName.end(), [](uint64_t w) { return w != 0; })) {
        // Word by word and without a branch on the bit: the keysites'
        // templates come in no order a branch could guess.
        uint64_t* out = result.bits_.data() + segments_[kKeysites].base / 64;
        const size_t n = keysiteTemplate_.size(), templates = names_.count;
        for (size_t w = 0; w * 64 < n; ++w) {
            uint64_t word = 0;
            for (size_t b = 0; b < 64 && w * 64 + b < n; ++b) {
                // As unsigned, a negative template number becomes huge, so one comparison turns
                // away both kinds of bad number. For template 70, bit 6 of byName[1] is read.
                const auto t = uint32_t(keysiteTemplate_[w * 64 + b]);
                const uint64_t named = t < templates ? byName[t / 64] >> (t % 64) & 1 : 0;
                word |= named << b;
            }
            // Added to the matches by line text. A keysite found both ways is still one bit, which
            // is why the count is taken only afterwards.
            out[w] |= word;
        }
    }
    for (uint64_t w : result.bits_)
        result.count_ += Ones(w);
    slot->phrase = phrase;
    slot->used = searches_;
    return result;
}

} // namespace findtext
