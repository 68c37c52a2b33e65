#include "ModuleFilesInternal.hpp"

#include <windows.h>

#include <filesystem>
#include <utility>

#include <quorventa/PeFile.hpp>

#include "../Sysutils/Utf16Win32Internal.hpp"

namespace Packages::Detail {

using Sysutils::Detail::SystemErrorText;
using Sysutils::Detail::Utf16ToUtf8;
using Sysutils::Detail::Utf8ToUtf16;

const char PathListSeparator = ';';

// Read by the project's own reader, as on Linux, before the system's loader ever sees the file.
struct TModuleImage::TState {
    explicit TState(const std::string& path) : Module(path) {}
    Resources::TPeFile Module;
};

TModuleImage::TModuleImage(const std::string& path) : state_(std::make_unique<TState>(path)) {}
TModuleImage::~TModuleImage() = default;

std::optional<Resources::TResourceDirectory> TModuleImage::Directory() const { return state_->Module.Resources(); }
std::vector<std::string> TModuleImage::Exports() const { return state_->Module.Exports(); }
// The system calls DllMain itself.
std::uint64_t TModuleImage::EntryAddress() const { return 0; }
bool TModuleImage::Mappable() const { return true; }

namespace {

// The file a mapped module (null: the program) was mapped from.
std::optional<std::wstring> ModuleFileName(::HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::nullopt;
        // A full buffer means the path was cut, so it doubles and asks again: a path of 300
        // characters fills the first 260, then fits in 520.
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::string ProgramPackageFolder()
{
    const std::optional<std::wstring> program = ModuleFileName(nullptr);
    // A program C:\app\run.exe gives C:\app, its own folder.
    return program ? Utf16ToUtf8(std::filesystem::path(*program).parent_path().native()) : std::string();
}

// The colon catches drive-relative paths such as C:led.bpl, which hold no slash.
bool IsPath(const std::string& nameOrPath) { return nameOrPath.find_first_of("/\\:") != std::string::npos; }

std::optional<std::string> MappedModule(const std::string& fileName)
{
    // This adds no reference to the module, so there is nothing to release.
    const ::HMODULE module = ::GetModuleHandleW(Utf8ToUtf16(fileName).c_str());
    if (!module) return std::nullopt;
    const std::optional<std::wstring> path = ModuleFileName(module);
    if (!path) return std::nullopt;
    return Utf16ToUtf8(*path);
}

namespace {

// Folders the system searches while it maps one module, for as long as this lives.
class TSearchFolders {
public:
    explicit TSearchFolders(const std::vector<std::string>& folders)
    {
        // A folder the system refuses is passed over and leaves no cookie, so the destructor
        // removes just what was added.
        for (const std::string& folder : folders)
            if (const DLL_DIRECTORY_COOKIE cookie = ::AddDllDirectory(Utf8ToUtf16(folder).c_str()))
                cookies_.push_back(cookie);
    }
    ~TSearchFolders()
    {
        for (const DLL_DIRECTORY_COOKIE cookie : cookies_) ::RemoveDllDirectory(cookie);
    }
    TSearchFolders(const TSearchFolders&) = delete;
    TSearchFolders& operator=(const TSearchFolders&) = delete;

private:
    std::vector<DLL_DIRECTORY_COOKIE> cookies_;
};

}  // namespace

// The module's own folder, the added ones and the system folder: never the current directory,
// nor the program's folder or PATH, which the system's default search would take.
HMODULE MapModule(const std::string& path, const std::vector<std::string>& folders)
{
    const TSearchFolders search(folders);
    const ::HMODULE module = ::LoadLibraryExW(
        Utf8ToUtf16(path).c_str(), nullptr,
        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module) return module;
    const DWORD error = ::GetLastError();
    if (error == ERROR_DLL_INIT_FAILED)
        throw Sysutils::EPackageError("Entry routine of " + Sysutils::Quoted(path) + " refused to attach");
    throw Sysutils::EPackageError("Cannot map " + Sysutils::Quoted(path) + ": " +
                                  SystemErrorText(error, Sysutils::Quoted(path)));
}

void UnmapModule(HMODULE module) { ::FreeLibrary(static_cast<::HMODULE>(module)); }

void* FindExport(HMODULE module, const char* name)
{
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<::HMODULE>(module), name));
}

// LoadLibraryExW has already run DllMain by now, and a call from the loader would attach the
// module twice.
TEntryRoutine EntryRoutineAt(HMODULE, std::uint64_t, const std::string&) { return nullptr; }

}  // namespace Packages::Detail
