// qvres OUTPUT.res OBJECT...: the resource directory that one of a module's COFF objects carries in
// its section .qvrsrc (built there while the module compiles), as the system's binary resource
// file, which windres turns into the module's .rsrc. Built for the build machine, standalone.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

TBytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot open '" + path + "'");
    return TBytes(std::istreambuf_iterator<char>(in), {});
}

// Little-endian reads, each checked against the end.
class TReader {
public:
    TReader(const TBytes& bytes, std::string where) : bytes_(bytes), where_(std::move(where)) {}
    std::uint32_t Get(std::size_t at, int size) const
    {
        if (at > bytes_.size() || static_cast<std::size_t>(size) > bytes_.size() - at)
            Fail(where_ + ": " + std::to_string(size) + " bytes at offset " + std::to_string(at) +
                 " lie beyond the end");
        std::uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes_[at + static_cast<std::size_t>(i)];
        return value;
    }
    std::uint32_t U16(std::size_t at) const { return Get(at, 2); }
    std::uint32_t U32(std::size_t at) const { return Get(at, 4); }
    TBytes Slice(std::size_t at, std::size_t size) const
    {
        if (at > bytes_.size() || size > bytes_.size() - at)
            Fail(where_ + ": " + std::to_string(size) + " bytes at offset " + std::to_string(at) +
                 " lie beyond the end");
        return TBytes(bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(at + size));
    }

private:
    const TBytes& bytes_;
    std::string where_;
};

// The raw bytes of the object's section .qvrsrc, if it has one (COFF: a 20-byte file header, then
// 40-byte section headers with the name in their first 8 bytes).
std::optional<TBytes> ResourceSection(const std::string& path)
{
    const TBytes object = ReadFile(path);
    const TReader in(object, path);
    const std::uint32_t sections = in.U16(2);
    const std::size_t table = 20 + in.U16(16);
    for (std::uint32_t i = 0; i < sections; ++i) {
        const std::size_t header = table + 40 * i;
        const TBytes name = in.Slice(header, 8);
        if (std::string(name.begin(), name.end()).c_str() != std::string(".qvrsrc")) continue;
        return in.Slice(in.U32(header + 20), in.U32(header + 16));
    }
    return std::nullopt;
}

class TWriter {
public:
    void U16(std::uint32_t value)
    {
        Bytes.push_back(static_cast<std::uint8_t>(value));
        Bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void U32(std::uint32_t value)
    {
        U16(value & 0xFFFF);
        U16(value >> 16);
    }
    void Align()
    {
        while (Bytes.size() % 4 != 0) Bytes.push_back(0);
    }
    TBytes Bytes;
};

// A type or name of the directory: an integer id, or (bit 31 set) the offset of its text.
void WriteId(TWriter& out, const TReader& directory, std::uint32_t id)
{
    if ((id & 0x80000000u) == 0) {
        out.U16(0xFFFF);
        out.U16(id);
        return;
    }
    const std::size_t at = id & 0x7FFFFFFFu;
    const std::uint32_t length = directory.U16(at);
    for (const std::uint8_t c : directory.Slice(at + 2, length)) out.U16(c);
    out.U16(0);
}

// One resource file entry: sizes, type, name, then the fixed fields, the data, padding.
void WriteEntry(TWriter& out, const TReader& directory, std::size_t entry)
{
    const TBytes data = directory.Slice(directory.U32(entry + 12), directory.U32(entry + 16));
    TWriter header;
    WriteId(header, directory, directory.U32(entry));
    WriteId(header, directory, directory.U32(entry + 4));
    header.Align();
    constexpr std::uint32_t MoveablePure = 0x0030;
    header.U32(0);
    header.U16(MoveablePure);
    header.U16(directory.U32(entry + 8));
    header.U32(0);
    header.U32(0);
    out.U32(static_cast<std::uint32_t>(data.size()));
    out.U32(static_cast<std::uint32_t>(8 + header.Bytes.size()));
    out.Bytes.insert(out.Bytes.end(), header.Bytes.begin(), header.Bytes.end());
    out.Bytes.insert(out.Bytes.end(), data.begin(), data.end());
    out.Align();
}

// The resource file starts with an empty entry that marks its format.
TBytes ResourceFile(const TBytes& section, const std::string& where)
{
    const TReader directory(section, where);
    if (section.size() < 12 || std::string(section.begin(), section.begin() + 4) != "QVRS" || directory.U32(4) != 1)
        Fail(where + ": no resource directory of format 1");
    TWriter out;
    for (const std::uint32_t word : {0u, 32u, 0x0000FFFFu, 0x0000FFFFu, 0u, 0u, 0u, 0u}) out.U32(word);
    const std::uint32_t count = directory.U32(8);
    for (std::uint32_t i = 0; i < count; ++i) WriteEntry(out, directory, 12 + 20 * std::size_t{i});
    return out.Bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: qvres OUTPUT.res OBJECT...\n";
        return 2;
    }
    try {
        std::optional<TBytes> found;
        std::string source;
        for (int i = 2; i < argc; ++i) {
            std::optional<TBytes> section = ResourceSection(argv[i]);
            if (!section) continue;
            if (found) Fail("both '" + source + "' and '" + argv[i] + "' hold a section .qvrsrc");
            found = std::move(section);
            source = argv[i];
        }
        if (!found) Fail("none of the objects holds a section .qvrsrc");
        const TBytes file = ResourceFile(*found, "section .qvrsrc of '" + source + "'");
        std::ofstream out(argv[1], std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out.flush()) Fail("cannot write '" + std::string(argv[1]) + "'");
    } catch (const std::exception& error) {
        std::cerr << "qvres: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
