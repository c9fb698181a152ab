#pragma once
// What Find searches, and how. Qt-free.
//
// The find text is a phrase: it matches where it occurs, letters compared
// without case and every run of blanks counted as one blank, in the text
// and in the phrase. Matches come in this order: each template (by its type
// number or one of its three object names) followed by those of its 3D
// object lines whose name matches, then keysites (the text of their lines,
// or their template's object names), airbases and SAMs (their lines).
//
// The index keeps the folded text of every line once, with a bit per record
// and character class, so that a keystroke reads only the records that hold
// every character of the phrase; the placement lines, nearly all digits,
// have a bit per pair of neighbouring characters as well. A phrase that
// extends an earlier one reads only the earlier one's matches.

#include "document/MapDocument.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace findtext {

// Letters to lower case (ASCII and Latin-1), every run of blanks (space,
// tab) to one space; the text ends at a NUL.
std::string Folded(std::string_view text);

struct TMatch {
    enum class TArea { Template, Object, Keysite, Airbase, Sam };
    TArea area = TArea::Template;
    int32_t index = -1; // the template, or the record
    int32_t line = -1;  // Object: the line in the template's run
    bool operator==(const TMatch&) const = default;
};

// The matches of one phrase: a bit per entry of the index.
class TFindResult {
public:
    static constexpr size_t kNone = SIZE_MAX;

    size_t Count() const { return count_; }
    bool Has(size_t entry) const { return entry / 64 < bits_.size() && (bits_[entry / 64] >> (entry % 64) & 1); }
    // The first match at or after `entry` (after it, when !inclusive),
    // wrapping at the end; kNone when there is none.
    size_t Next(size_t entry, bool inclusive) const;
    // The last match before `entry`, wrapping at the start.
    size_t Previous(size_t entry) const;
    // 1 for the first match.
    size_t Rank(size_t entry) const;
    // No match, keeping the memory for the next result.
    void Clear()
    {
        bits_.clear();
        count_ = 0;
    }
    // Calls fn(entry) for every match in [from, to).
    template <class Fn>
    void ForEach(size_t from, size_t to, Fn&& fn) const
    {
        for (size_t w = from / 64; w < bits_.size() && w * 64 < to; ++w)
            for (uint64_t b = bits_[w]; b != 0; b &= b - 1) {
                const size_t e = w * 64 + size_t(__builtin_ctzll(b));
                if (e >= from && e < to)
                    fn(e);
            }
    }

private:
    friend class TFindIndex;
    std::vector<uint64_t> bits_;
    size_t count_ = 0;
};

class TFindIndex {
public:
    // Indexes the document as its lines now read (with the decimal separator
    // now in force); parts whose records did not change are kept.
    void Build(const TMapLists& doc);
    void Clear();

    size_t Entries() const { return total_; }
    TMatch At(size_t entry) const;
    // The entry of a match; kNone for one that does not name a record.
    size_t EntryOf(const TMatch& match) const;
    // Where the placements of a kind start and end, for the map.
    size_t KindBegin(TPlacementKind kind) const;
    size_t KindEnd(TPlacementKind kind) const;

    // The matches of the phrase as typed (Latin-1 bytes); none for an empty
    // phrase. Valid until the next Search, Build or Clear.
    const TFindResult& Search(std::string_view phrase);

private:
    static constexpr int kClasses = 64;
    static constexpr int kPairs = 256; // pairs of neighbours, hashed
    struct TSegment {
        size_t base = 0; // first entry, a multiple of 64
        size_t count = 0;
        uint64_t fingerprint = 0;
        std::string text;            // the entries' folded texts, one after another
        size_t used = 0;             // of text, while entries are added
        std::vector<size_t> start;   // entry i is text[start[i], start[i + 1])
        // A bit per entry holding the class (the pair): class c's bits are
        // words [c * words, (c + 1) * words), read in a stream by a search.
        // While entries are added they go block by block (the 64 entries
        // of word w at [w * kClasses, ...)), so that indexing one entry
        // writes to one place; Finish turns them round.
        std::vector<uint64_t> classes;
        std::vector<uint64_t> pairs; // placement lines only
        void Reset(size_t n, bool withPairs);
        void Add(std::string_view folded);
        void Finish();
    };
    enum { kTemplates, kKeysites, kAirbases, kSams, kSegments };

    // The last phrases searched, in slots used round: a result's memory
    // serves again instead of being given back (a large map's result is
    // large enough to be mapped anew each time).
    struct TCached {
        std::string phrase; // empty: the slot is free
        TFindResult result;
        uint64_t used = 0;  // when it was last searched
    };
    static constexpr size_t kCached = 16;

    void Place();
    bool Contains(const TSegment& s, size_t i, std::string_view phrase) const;
    // Sets the bits of the entries of s that hold phrase in out, from word
    // `first` on; narrower (from that word too), if given, holds every one.
    void SearchSegment(const TSegment& s, std::string_view phrase, const uint64_t* narrower, uint64_t* out) const;

    std::array<TSegment, kSegments> segments_;
    TSegment names_; // each template's three names alone, for the keysites
    std::vector<size_t> templateEntry_; // entry of template t (ascending)
    std::vector<int32_t> keysiteTemplate_;
    size_t total_ = 0;
    std::array<TCached, kCached> cache_;
    uint64_t searches_ = 0;
    TFindResult none_;
};

} // namespace findtext
