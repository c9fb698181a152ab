#pragma once
// A list of plain records kept in blocks of one size, each block a ring.
// Position i lives in block i / kBlock, so any record is found in constant
// time, as in a vector; but removing or inserting a record in the middle
// moves at most half a block inside its own block and one record per block
// behind it (each later block turns its ring by one), where a vector moves
// every record behind it. On a million records that is about 250 moves
// instead of half a million.
//
// Every block but the last is full. A list of up to one block's records
// has one block that grows as a vector's storage does, so that a small map
// does not hold a whole block per list. The interface is the part of
// std::vector's that the document's users need.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

template <class T, size_t Shift = 12>
class TBlockList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "records move between blocks as plain copies");

public:
    static constexpr size_t kBlock = size_t(1) << Shift;
    static constexpr size_t kMask = kBlock - 1;

    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;

    template <bool Const>
    class Iter {
        using List = std::conditional_t<Const, const TBlockList, TBlockList>;

    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using reference = std::conditional_t<Const, const T&, T&>;

        Iter() = default;
        Iter(List* list, size_t i)
            : list_(list)
            , i_(i)
        {
        }
        template <bool C = Const, class = std::enable_if_t<C>>
        Iter(const Iter<false>& o)
            : list_(o.list_)
            , i_(o.i_)
        {
        }

        reference operator*() const { return (*list_)[i_]; }
        pointer operator->() const { return &(*list_)[i_]; }
        reference operator[](difference_type n) const { return (*list_)[size_t(difference_type(i_) + n)]; }
        Iter& operator++()
        {
            ++i_;
            return *this;
        }
        Iter operator++(int)
        {
            Iter old = *this;
            ++i_;
            return old;
        }
        Iter& operator--()
        {
            --i_;
            return *this;
        }
        Iter operator--(int)
        {
            Iter old = *this;
            --i_;
            return old;
        }
        Iter& operator+=(difference_type n)
        {
            i_ = size_t(difference_type(i_) + n);
            return *this;
        }
        Iter& operator-=(difference_type n) { return *this += -n; }
        friend Iter operator+(Iter it, difference_type n) { return it += n; }
        friend Iter operator+(difference_type n, Iter it) { return it += n; }
        friend Iter operator-(Iter it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iter& a, const Iter& b) { return difference_type(a.i_) - difference_type(b.i_); }
        friend bool operator==(const Iter& a, const Iter& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const Iter& a, const Iter& b) { return a.i_ <=> b.i_; }

    private:
        friend class TBlockList;
        template <bool>
        friend class Iter;
        List* list_ = nullptr;
        size_t i_ = 0;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    TBlockList() = default;
    TBlockList(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    TBlockList(const TBlockList& o)
    {
        reserve(o.size_);
        for (size_t b = 0; b * kBlock < o.size_; ++b)
            CopyBlock(o, b);
        size_ = o.size_;
    }
    TBlockList(TBlockList&& o) noexcept
        : blocks_(std::move(o.blocks_))
        , size_(std::exchange(o.size_, 0))
        , firstCap_(std::exchange(o.firstCap_, 0))
    {
        o.blocks_.clear();
    }
    TBlockList& operator=(const TBlockList& o)
    {
        if (this != &o) {
            TBlockList copy(o);
            swap(copy);
        }
        return *this;
    }
    TBlockList& operator=(TBlockList&& o) noexcept
    {
        if (this != &o) {
            FreeFrom(0);
            blocks_ = std::move(o.blocks_);
            o.blocks_.clear();
            size_ = std::exchange(o.size_, 0);
            firstCap_ = std::exchange(o.firstCap_, 0);
        }
        return *this;
    }
    TBlockList& operator=(std::initializer_list<T> items)
    {
        assign(items.begin(), items.end());
        return *this;
    }
    ~TBlockList() { FreeFrom(0); }

    void swap(TBlockList& o) noexcept
    {
        blocks_.swap(o.blocks_);
        std::swap(size_, o.size_);
        std::swap(firstCap_, o.firstCap_);
    }
    friend void swap(TBlockList& a, TBlockList& b) noexcept { a.swap(b); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return blocks_.empty() ? 0 : firstCap_ + (blocks_.size() - 1) * kBlock; }
    size_t max_size() const { return size_t(-1) / sizeof(T) / 2; }

    T& operator[](size_t i)
    {
        Block& b = blocks_[i >> Shift];
        return b.data[(b.head + i) & kMask];
    }
    const T& operator[](size_t i) const
    {
        const Block& b = blocks_[i >> Shift];
        return b.data[(b.head + i) & kMask];
    }
    T& at(size_t i)
    {
        if (i >= size_)
            throw std::out_of_range("TBlockList::at");
        return (*this)[i];
    }
    const T& at(size_t i) const
    {
        if (i >= size_)
            throw std::out_of_range("TBlockList::at");
        return (*this)[i];
    }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    // Calls fn(first, last) for the records in order, a stretch of
    // consecutive slots at a time: for loops over the whole list that
    // would otherwise find each record's block.
    template <class Fn>
    void ForEachRun(Fn&& fn)
    {
        Runs(*this, fn);
    }
    template <class Fn>
    void ForEachRun(Fn&& fn) const
    {
        Runs(*this, fn);
    }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void reserve(size_t n)
    {
        if (n > max_size())
            throw std::length_error("TBlockList::reserve");
        if (n <= capacity())
            return;
        if (firstCap_ < kBlock)
            ResizeFirst(std::max(n, firstCap_ * 2));
        blocks_.reserve(BlocksFor(n));
        while (capacity() < n)
            AddBlock();
    }
    // Frees the storage no record uses.
    void shrink_to_fit()
    {
        FreeFrom(BlocksFor(size_));
        if (blocks_.size() == 1 && size_ < firstCap_ / 2)
            ResizeFirst(size_);
        blocks_.shrink_to_fit();
    }
    // Keeps the blocks for records added later.
    void clear() { Truncate(0); }

    void push_back(const T& value)
    {
        const T v = value; // value may be one of ours
        if (size_ == capacity())
            reserve(size_ + 1);
        (*this)[size_++] = v;
    }
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        push_back(Make(std::forward<Args>(args)...));
        return back();
    }
    void pop_back() { Truncate(size_ - 1); }
    void resize(size_t n)
    {
        if (n <= size_) {
            Truncate(n);
            return;
        }
        reserve(n);
        while (size_ < n)
            (*this)[size_++] = T();
    }

    template <class It>
    void assign(It first, It last)
    {
        clear();
        if constexpr (std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<It>::iterator_category>)
            reserve(size_t(std::distance(first, last)));
        for (; first != last; ++first)
            push_back(*first);
    }

    iterator insert(const_iterator pos, const T& value)
    {
        const size_t i = pos.i_;
        if (i == size_) {
            push_back(value);
            return begin() + difference_type(i);
        }
        const T v = value;
        if (size_ == capacity())
            reserve(size_ + 1);
        ++size_;
        const size_t last = (size_ - 1) >> Shift, b = i >> Shift, j = i & kMask;
        // Each later block turns back by one and takes the last record of
        // the block before it as its first.
        for (size_t c = last; c > b; --c) {
            Block& blk = blocks_[c];
            blk.head = (blk.head + kMask) & kMask;
            Slot(blk, 0) = Slot(blocks_[c - 1], kMask);
        }
        // In its own block the last slot is free: the shorter side moves
        // (a first block smaller than the rest is no ring).
        Block& blk = blocks_[b];
        const size_t count = b == last ? ((size_ - 1) & kMask) + 1 : kBlock;
        if (j < count - 1 - j && firstCap_ == kBlock) {
            blk.head = (blk.head + kMask) & kMask;
            for (size_t k = 0; k < j; ++k)
                Slot(blk, k) = Slot(blk, k + 1);
        } else {
            for (size_t k = count - 1; k > j; --k)
                Slot(blk, k) = Slot(blk, k - 1);
        }
        Slot(blk, j) = v;
        return begin() + difference_type(i);
    }
    template <class It>
    iterator insert(const_iterator pos, It first, It last)
    {
        const size_t at = pos.i_, before = size_;
        for (; first != last; ++first)
            push_back(*first);
        std::rotate(begin() + difference_type(at), begin() + difference_type(before), end());
        return begin() + difference_type(at);
    }

    iterator erase(const_iterator pos)
    {
        const size_t i = pos.i_;
        const size_t last = (size_ - 1) >> Shift, b = i >> Shift, j = i & kMask;
        Block& blk = blocks_[b];
        const size_t count = b == last ? ((size_ - 1) & kMask) + 1 : kBlock;
        // Close the gap from the shorter side; when that is the front, the
        // ring turns on by one and its old first slot becomes its last.
        if (j < count - 1 - j && firstCap_ == kBlock) {
            for (size_t k = j; k > 0; --k)
                Slot(blk, k) = Slot(blk, k - 1);
            blk.head = (blk.head + 1) & kMask;
        } else {
            for (size_t k = j; k + 1 < count; ++k)
                Slot(blk, k) = Slot(blk, k + 1);
        }
        // Each later block hands its first record to the block before it.
        for (size_t c = b + 1; c <= last; ++c) {
            Slot(blocks_[c - 1], kMask) = Slot(blocks_[c], 0);
            blocks_[c].head = (blocks_[c].head + 1) & kMask;
        }
        Truncate(size_ - 1);
        return begin() + difference_type(i);
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        const size_t from = first.i_, to = last.i_;
        if (to - from == 1)
            return erase(first);
        if (from != to) {
            for (size_t k = to; k < size_; ++k)
                (*this)[from + (k - to)] = (*this)[k];
            Truncate(size_ - (to - from));
        }
        return begin() + difference_type(from);
    }

private:
    struct Block {
        T* data;
        size_t head; // the slot of the block's first record
    };

    static size_t BlocksFor(size_t n) { return (n + kMask) >> Shift; }
    template <class Self, class Fn>
    static void Runs(Self& self, Fn& fn)
    {
        for (size_t b = 0, left = self.size_; left > 0; ++b) {
            const Block& blk = self.blocks_[b];
            std::conditional_t<std::is_const_v<Self>, const T*, T*> data = blk.data;
            const size_t n = std::min(left, self.Room(b)), first = std::min(n, kBlock - blk.head);
            fn(data + blk.head, data + blk.head + first);
            if (first < n)
                fn(data, data + (n - first));
            left -= n;
        }
    }
    size_t Room(size_t b) const { return b == 0 ? firstCap_ : kBlock; }
    static T& Slot(Block& b, size_t k) { return b.data[(b.head + k) & kMask]; }

    template <class... Args>
    static T Make(Args&&... args)
    {
        if constexpr (std::is_constructible_v<T, Args&&...>)
            return T(std::forward<Args>(args)...);
        else
            return T {std::forward<Args>(args)...};
    }

    static T* Allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T)))); }
    static void Free(T* p) { ::operator delete(p, std::align_val_t(alignof(T))); }

    void AddBlock()
    {
        blocks_.reserve(blocks_.size() + 1);
        blocks_.push_back({Allocate(kBlock), 0});
    }
    // The only block, made room for n records (a power of two up to a
    // whole block), its records in order from its first slot.
    void ResizeFirst(size_t n)
    {
        size_t cap = 8;
        while (cap < n && cap < kBlock)
            cap *= 2;
        cap = std::min(cap, kBlock);
        if (size_ == 0 && n == 0) {
            FreeFrom(0);
            return;
        }
        T* data = Allocate(cap);
        for (size_t k = 0; k < size_; ++k)
            data[k] = (*this)[k];
        if (blocks_.empty())
            blocks_.push_back({data, 0});
        else {
            Free(blocks_[0].data);
            blocks_[0] = {data, 0};
        }
        firstCap_ = cap;
    }
    void FreeFrom(size_t b)
    {
        for (size_t k = b; k < blocks_.size(); ++k)
            Free(blocks_[k].data);
        blocks_.resize(std::min(b, blocks_.size()));
        if (blocks_.empty())
            firstCap_ = 0;
    }
    // Drops the records from n on; a block left with none starts its ring
    // at its first slot again, as appending expects of an unused block.
    void Truncate(size_t n)
    {
        for (size_t b = BlocksFor(n); b < BlocksFor(size_); ++b)
            blocks_[b].head = 0;
        size_ = n;
    }
    void CopyBlock(const TBlockList& o, size_t b)
    {
        const size_t n = std::min(kBlock, o.size_ - b * kBlock);
        for (size_t k = 0; k < n; ++k)
            blocks_[b].data[k] = o[b * kBlock + k];
    }

    std::vector<Block> blocks_;
    size_t size_ = 0;
    size_t firstCap_ = 0; // the first block's room: kBlock once there are more
};
