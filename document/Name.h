#pragma once
// The name of a 3D object. Unlike std::string it never points into itself,
// so an object list can move its records as plain bytes (see kRelocatable).
// Up to kInline bytes are held in place, longer names on the heap. Like
// std::string it holds any bytes, NULs included; c_str() ends at the first.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

class TName {
public:
    static constexpr size_t kInline = 15;

    TName() noexcept { SetEmpty(); }
    TName(const char* s, size_t n) { Set(s, n); }
    TName(std::string_view s) { Set(s.data(), s.size()); }
    TName(const std::string& s) { Set(s.data(), s.size()); }
    TName(const char* s) { Set(s, std::strlen(s)); }

    TName(const TName& other)
    {
        if (other.OnHeap())
            Set(other.HeapData(), other.HeapSize());
        else
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    }
    TName(TName&& other) noexcept
    {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.SetEmpty();
    }
    ~TName() { Free(); }

    TName& operator=(const TName& other)
    {
        TName copy(other);
        swap(copy);
        return *this;
    }
    TName& operator=(TName&& other) noexcept
    {
        TName taken(std::move(other));
        swap(taken);
        return *this;
    }
    // The source may lie inside this name: it is copied before it is freed.
    TName& operator=(std::string_view s) { return *this = TName(s); }
    TName& operator=(const std::string& s) { return *this = TName(s); }
    TName& operator=(const char* s) { return *this = TName(s); }
    // Replaces the name in place when both fit inline; s may point into it.
    void assign(const char* s, size_t n)
    {
        if (n > kInline || OnHeap()) {
            *this = TName(s, n);
            return;
        }
        char t[sizeof bytes_] = {};
        if (n > 0)
            std::memcpy(t, s, n);
        t[kTag] = static_cast<char>(kInline - n);
        std::memcpy(bytes_, t, sizeof t);
    }

    void swap(TName& other) noexcept
    {
        char t[sizeof bytes_];
        std::memcpy(t, bytes_, sizeof t);
        std::memcpy(bytes_, other.bytes_, sizeof t);
        std::memcpy(other.bytes_, t, sizeof t);
    }

    size_t size() const noexcept { return OnHeap() ? HeapSize() : kInline - Tag(); }
    bool empty() const noexcept { return size() == 0; }
    const char* data() const noexcept { return OnHeap() ? HeapData() : bytes_; }
    const char* c_str() const noexcept { return data(); }
    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(data(), size()); }
    explicit operator std::string() const { return str(); }
    // What the name holds outside itself.
    size_t HeapBytes() const noexcept { return OnHeap() ? HeapSize() + 1 : 0; }

    friend bool operator==(const TName& a, const TName& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const TName& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const TName& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const TName& a, const char* b) noexcept { return a.view() == b; }

private:
    // The last byte tells the two forms apart. Held in place, it is
    // kInline - size, so a name of kInline bytes finds its terminating NUL
    // there. On the heap it is kHeap, with the pointer in the first bytes and
    // the size in the seven bytes before the tag.
    static constexpr unsigned char kHeap = 0x80;
    static constexpr size_t kTag = sizeof(uint64_t) * 2 - 1;
    static constexpr uint64_t kMaxHeapSize = (uint64_t(1) << 56) - 1;

    unsigned char Tag() const noexcept { return static_cast<unsigned char>(bytes_[kTag]); }
    bool OnHeap() const noexcept { return Tag() == kHeap; }
    const char* HeapData() const noexcept
    {
        const char* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    size_t HeapSize() const noexcept
    {
        uint64_t word;
        std::memcpy(&word, bytes_ + 8, 8);
        if constexpr (std::endian::native == std::endian::little)
            return static_cast<size_t>(word & kMaxHeapSize);
        else
            return static_cast<size_t>(word >> 8);
    }
    void SetEmpty() noexcept
    {
        std::memset(bytes_, 0, sizeof bytes_);
        bytes_[kTag] = static_cast<char>(kInline);
    }
    void Set(const char* s, size_t n)
    {
        SetEmpty();
        if (n > kInline) {
            SetHeap(s, n);
            return;
        }
        if (n > 0)
            std::memcpy(bytes_, s, n);
        bytes_[kTag] = static_cast<char>(kInline - n);
    }
    void SetHeap(const char* s, size_t n);
    void Free() noexcept
    {
        if (OnHeap())
            delete[] HeapData();
    }

    alignas(uint64_t) char bytes_[16];
};

static_assert(sizeof(TName) == 16);

// Types whose objects may be moved to other storage as plain bytes (with no
// constructor or destructor run): the old bytes are then dropped unread.
template <class T>
inline constexpr bool kRelocatable = std::is_trivially_copyable_v<T>;
template <>
inline constexpr bool kRelocatable<TName> = true;
