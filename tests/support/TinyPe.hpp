#pragma once
// The smallest PE module the reader accepts, laid out by hand so that a test can break one field:
// headers, one section at RVA 0x1000 holding a resource tree of one resource (RCDATA "AB",
// language 0, "xyz") and an export table of two names ("Initialize", "Finalize"). Every directory
// leaves room for a second entry, unused.
#include <cstdint>
#include <vector>

#include "ModuleBytes.hpp"

namespace QvTest::TinyPe {

// File offsets of the headers' fields.
constexpr std::size_t kPeHeaderOffset = 0x3C;
constexpr std::size_t kPeHeader = 0x40;
constexpr std::size_t kSectionCount = kPeHeader + 6;
constexpr std::size_t kSymbolTable = kPeHeader + 12;
constexpr std::size_t kOptionalSize = kPeHeader + 20;
constexpr std::size_t kOptional = kPeHeader + 24;
constexpr std::size_t kSection = 0x200;
constexpr std::size_t kFileBytes = 0x400;
constexpr std::uint32_t kSectionRva = 0x1000;

// Offsets of the tree's fields from the section's start, which is the tree's root.
constexpr std::size_t kRootNamedCount = 12;
constexpr std::size_t kRootIdCount = 14;
constexpr std::size_t kRootEntry = 16;
constexpr std::size_t kNameDirectory = 32;
constexpr std::size_t kNameEntry = kNameDirectory + 16;
constexpr std::size_t kLanguageDirectory = 64;
constexpr std::size_t kLanguageEntry = kLanguageDirectory + 16;
constexpr std::size_t kName = 96;
constexpr std::size_t kDataEntry = 104;
constexpr std::size_t kData = 120;
constexpr std::size_t kExportTable = 124;
constexpr std::size_t kExportNames = kExportTable + 40;
constexpr std::uint32_t kSubdirectory = 0x80000000u;

constexpr std::size_t SectionTable(bool plus) { return kOptional + (plus ? 240 : 224); }
// Where the optional header keeps the data directories' count, for PE32 and PE32+.
constexpr std::size_t DirectoryCountAt(bool plus) { return kOptional + (plus ? 108 : 92); }
// A data directory's address field (0 exports, 2 resources, 4 certificates).
constexpr std::size_t DirectoryAt(bool plus, int index) { return DirectoryCountAt(plus) + 4 + 8 * index; }

inline std::vector<std::uint8_t> Section()
{
    TBytes tree;
    const auto directory = [&](std::uint16_t named, std::uint16_t ids, std::uint32_t id, std::uint32_t target) {
        tree.U32(0).U32(0).U32(0).U16(named).U16(ids).U32(id).U32(target).U32(0).U32(0);
    };
    directory(0, 1, 10, kSubdirectory | kNameDirectory);
    directory(1, 0, kSubdirectory | kName, kSubdirectory | kLanguageDirectory);
    directory(0, 1, 0, kDataEntry);
    tree.U16(2).U16('A').U16('B').Pad();
    tree.U32(kSectionRva + kData).U32(3).U32(0).U32(0).Text("xyz").Pad();
    tree.U32(0).U32(0).U32(0).U32(0).U32(1).U32(2).U32(2).U32(0).U32(kSectionRva + kExportNames).U32(0);
    tree.U32(kSectionRva + kExportNames + 8).U32(kSectionRva + kExportNames + 19);
    tree.Text("Initialize").U8(0).Text("Finalize").U8(0);
    return tree.Data;
}

inline std::vector<std::uint8_t> Module(bool plus = false)
{
    const std::vector<std::uint8_t> section = Section();
    TBytes file;
    file.Text("MZ");
    file.Data.resize(kPeHeaderOffset);
    file.U32(kPeHeader).Text(std::string_view("PE\0\0", 4));
    const auto optionalSize = static_cast<std::uint16_t>(SectionTable(plus) - kOptional);
    file.U16(0x14C).U16(1).U32(0).U32(0).U32(0).U16(optionalSize).U16(0x2102);
    file.U16(plus ? 0x20B : 0x10B);
    file.Data.resize(DirectoryCountAt(plus));
    file.U32(16).U32(kSectionRva + kExportTable).U32(static_cast<std::uint32_t>(section.size() - kExportTable));
    file.U32(0).U32(0).U32(kSectionRva).U32(kExportTable);
    file.Data.resize(SectionTable(plus));
    file.Text(std::string_view(".rsrc\0\0\0", 8)).U32(static_cast<std::uint32_t>(section.size())).U32(kSectionRva);
    file.U32(kFileBytes - kSection).U32(kSection).U32(0).U32(0).U32(0).U32(0x40000040);
    file.Data.resize(kSection);
    file.Data.insert(file.Data.end(), section.begin(), section.end());
    file.Data.resize(kFileBytes);
    return file.Data;
}

// The module with a little-endian value of `bytes` bytes written at a file offset.
inline std::vector<std::uint8_t> Poked(std::vector<std::uint8_t> module, std::size_t at, std::uint32_t value,
                                       int bytes = 4)
{
    for (int i = 0; i < bytes; ++i) module.at(at + i) = static_cast<std::uint8_t>(value >> 8 * i);
    return module;
}

}  // namespace QvTest::TinyPe
