// Internal to vcl35.bpl; not installed.
#pragma once
// A module file that the system maps as data and as an image resource: its resources and export
// table can be read, none of its code runs. Built for Win32 only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <quorventa/Resources.hpp>

namespace Resources::Detail {

class TDataModule {
public:
    // Raises EFOpenError naming the file when there is none to open, EReadError naming the file
    // and the system's reason when it is not a module.
    explicit TDataModule(const std::string& path);
    ~TDataModule();
    TDataModule(const TDataModule&) = delete;
    TDataModule& operator=(const TDataModule&) = delete;

    // In the system's order (named types and names first, then ids, each ascending); empty when
    // the module has none.
    std::optional<TResourceDirectory> Resources() const;
    // The names of the export table; a table that lies outside the image raises EReadError.
    std::vector<std::string> Exports() const;

private:
    std::string path_;
    void* module_;
};

}  // namespace Resources::Detail
