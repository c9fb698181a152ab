#pragma once
// The file streams' reading and writing calls over bytes in memory, for
// loading and saving a map without a file (the memory fuzzer, the tests).
// They behave as the file streams do on a file holding the same bytes.

#include "document/ByteOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class TMemoryReader {
public:
    explicit TMemoryReader(std::string_view bytes)
        : data_(bytes)
    {
    }

    bool IsOpen() const { return true; }

    int ReadInt(int32_t& target)
    {
        const size_t n = std::min<size_t>(4, data_.size() - pos_);
        // A short read keeps the bytes that did arrive, as the file reader does.
        unsigned char b[4];
        ToLittleEndian(static_cast<uint32_t>(target), b);
        if (n > 0) // an empty view may have no data pointer at all
            std::memcpy(b, data_.data() + pos_, n);
        pos_ += n;
        target = static_cast<int32_t>(FromLittleEndian(b));
        return n == 4 ? 1 : 0;
    }
    int ReadFloat(float& target) { return ReadFloatBits(*this, target); }
    int ReadString(int32_t length, std::string& buffer)
    {
        buffer.clear();
        if (length < 0)
            return 0;
        const size_t n = std::min(static_cast<size_t>(length), data_.size() - pos_);
        if (n > 0)
            buffer.assign(data_.data() + pos_, n);
        pos_ += n;
        return n == static_cast<size_t>(length) ? 1 : 0;
    }

    int64_t BytesLeftHint() const { return static_cast<int64_t>(data_.size() - pos_); }

private:
    std::string_view data_;
    size_t pos_ = 0;
};

// Collects what a save writes; Commit() hands nothing on and cannot fail.
class TMemoryWriter {
public:
    bool IsOpen() const { return true; }

    int WriteInt(int32_t value)
    {
        unsigned char b[4];
        ToLittleEndian(static_cast<uint32_t>(value), b);
        out_.append(reinterpret_cast<const char*>(b), 4);
        return 1;
    }
    int WriteFloat(float value) { return WriteInt(std::bit_cast<int32_t>(value)); }
    int WriteString(std::string_view text) // bytes up to the first NUL
    {
        out_.append(text.substr(0, std::min(text.size(), text.find('\0'))));
        return 1;
    }
    bool Commit() { return true; }

    std::string& Bytes() { return out_; }

private:
    std::string out_;
};
