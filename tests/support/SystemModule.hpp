#pragma once
// A module file as the desktop system reads it, mapped as data and as an image resource so that
// none of its code runs: what the project's own PE reader is checked against. Win32 only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <quorventa/Resources.hpp>

namespace QvTest {

class TSystemModule {
public:
    // Raises std::runtime_error naming the file and the system's error code when it cannot be mapped.
    explicit TSystemModule(const std::string& path);
    ~TSystemModule();
    TSystemModule(const TSystemModule&) = delete;
    TSystemModule& operator=(const TSystemModule&) = delete;

    // In the system's enumeration order; empty when the module has none.
    std::optional<Resources::TResourceDirectory> Resources() const;
    // The names of the export table as the system mapped it.
    std::vector<std::string> Exports() const;

private:
    std::string path_;
    void* module_;
};

}  // namespace QvTest
