#pragma once
// Builds map file bytes field by field for fixtures, and small file helpers.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class MapBytes {
public:
    MapBytes& i32(int32_t v)
    {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
        return *this;
    }
    MapBytes& f32(float v)
    {
        int32_t bits;
        std::memcpy(&bits, &v, 4);
        return i32(bits);
    }
    MapBytes& name(const std::string& s)
    {
        i32(static_cast<int32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    MapBytes& raw(std::initializer_list<int> b)
    {
        for (int x : b)
            bytes.push_back(static_cast<char>(x));
        return *this;
    }
    std::vector<char> bytes;
};

inline void WriteFileBytes(const std::filesystem::path& p, const std::vector<char>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<char> ReadFileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 99-byte MIRO example: one template with one 3D object, one keysite, one
// airbase and one SAM.
inline std::vector<char> MiroExample()
{
    return MapBytes()
        .raw({0xFF, 0xFF, 0xFF, 0xFF})
        .raw({0x01, 0, 0, 0, 0x03, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0, 0x41, 0x42})
        .raw({0, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x52})
        .raw({0, 0, 0x20, 0x41, 0, 0, 0xA0, 0xC1, 0, 0, 0xB4, 0x42, 0x02, 0, 0, 0, 0x54, 0x31})
        .raw({0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x3F, 0, 0, 0x20, 0x40})
        .raw({0x01, 0, 0, 0, 0, 0, 0x40, 0x40, 0, 0, 0x80, 0x40, 0x02, 0, 0, 0, 0x41, 0x46})
        .raw({0x01, 0, 0, 0, 0, 0, 0xA0, 0x40, 0, 0, 0xC0, 0x40})
        .bytes;
}

// The same document as TAVA: count +1 and no route flag or name.
inline std::vector<char> TavaExample()
{
    std::vector<char> b = MiroExample();
    b[0] = 0x01;
    b[1] = b[2] = b[3] = 0;
    b.erase(b.begin() + 26, b.begin() + 35);
    return b;
}

// A scratch folder removed at the end of the test.
class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/tessera-test-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    std::filesystem::path path;
};
