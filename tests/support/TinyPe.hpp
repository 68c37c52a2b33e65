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
constexpr std::size_t PeHeaderOffset = 0x3C;
constexpr std::size_t PeHeader = 0x40;
constexpr std::size_t SectionCount = PeHeader + 6;
constexpr std::size_t SymbolTable = PeHeader + 12;
constexpr std::size_t OptionalSize = PeHeader + 20;
constexpr std::size_t Optional = PeHeader + 24;
constexpr std::size_t SectionStart = 0x200;
constexpr std::size_t FileBytes = 0x400;
constexpr std::uint32_t SectionRva = 0x1000;

// Offsets of the tree's fields from the section's start, which is the tree's root.
constexpr std::size_t RootNamedCount = 12;
constexpr std::size_t RootIdCount = 14;
constexpr std::size_t RootEntry = 16;
constexpr std::size_t NameDirectory = 32;
constexpr std::size_t NameEntry = NameDirectory + 16;
constexpr std::size_t LanguageDirectory = 64;
constexpr std::size_t LanguageEntry = LanguageDirectory + 16;
constexpr std::size_t NameString = 96;
constexpr std::size_t DataEntry = 104;
constexpr std::size_t ResourceData = 120;
constexpr std::size_t ExportTable = 124;
constexpr std::size_t ExportNames = ExportTable + 40;
constexpr std::uint32_t Subdirectory = 0x80000000u;

constexpr std::size_t SectionTable(bool plus) { return Optional + (plus ? 240 : 224); }
// Where the optional header keeps the data directories' count, for PE32 and PE32+.
constexpr std::size_t DirectoryCountAt(bool plus) { return Optional + (plus ? 108 : 92); }
// A data directory's address field (0 exports, 2 resources, 4 certificates).
constexpr std::size_t DirectoryAt(bool plus, int index) { return DirectoryCountAt(plus) + 4 + 8 * index; }

inline std::vector<std::uint8_t> Section()
{
    TBytes tree;
    const auto directory = [&](std::uint16_t named, std::uint16_t ids, std::uint32_t id, std::uint32_t target) {
        tree.U32(0).U32(0).U32(0).U16(named).U16(ids).U32(id).U32(target).U32(0).U32(0);
    };
    directory(0, 1, 10, Subdirectory | NameDirectory);
    directory(1, 0, Subdirectory | NameString, Subdirectory | LanguageDirectory);
    directory(0, 1, 0, DataEntry);
    tree.U16(2).U16('A').U16('B').Pad();
    tree.U32(SectionRva + ResourceData).U32(3).U32(0).U32(0).Text("xyz").Pad();
    tree.U32(0).U32(0).U32(0).U32(0).U32(1).U32(2).U32(2).U32(0).U32(SectionRva + ExportNames).U32(0);
    tree.U32(SectionRva + ExportNames + 8).U32(SectionRva + ExportNames + 19);
    tree.Text("Initialize").U8(0).Text("Finalize").U8(0);
    return tree.Data;
}

inline std::vector<std::uint8_t> Module(bool plus = false)
{
    const std::vector<std::uint8_t> section = Section();
    TBytes file;
    file.Text("MZ");
    file.Data.resize(PeHeaderOffset);
    file.U32(PeHeader).Text(std::string_view("PE\0\0", 4));
    const auto optionalSize = static_cast<std::uint16_t>(SectionTable(plus) - Optional);
    file.U16(0x14C).U16(1).U32(0).U32(0).U32(0).U16(optionalSize).U16(0x2102);
    file.U16(plus ? 0x20B : 0x10B);
    file.Data.resize(DirectoryCountAt(plus));
    file.U32(16).U32(SectionRva + ExportTable).U32(static_cast<std::uint32_t>(section.size() - ExportTable));
    file.U32(0).U32(0).U32(SectionRva).U32(ExportTable);
    file.Data.resize(SectionTable(plus));
    file.Text(std::string_view(".rsrc\0\0\0", 8)).U32(static_cast<std::uint32_t>(section.size())).U32(SectionRva);
    file.U32(FileBytes - SectionStart).U32(SectionStart).U32(0).U32(0).U32(0).U32(0x40000040);
    file.Data.resize(SectionStart);
    file.Data.insert(file.Data.end(), section.begin(), section.end());
    file.Data.resize(FileBytes);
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
