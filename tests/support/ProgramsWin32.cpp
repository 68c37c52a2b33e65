#include "Programs.hpp"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace QvTest {

namespace {

std::wstring Wide(const std::string& text)
{
    // The first call only counts the UTF-16 units and the second fills the string. Empty text
    // gives a length of 0 and so an empty string.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + ": error " + std::to_string(::GetLastError()));
}

// One word of a command line as the C runtime splits it again: quoted, with the backslashes
// before a quote doubled.
std::wstring Quoted(const std::wstring& word)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        // Backslashes are held back until the next character shows whether they stand before a
        // quote.
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, one held backslash becomes three: two for itself and one to escape the
        // quote. Before another character the count stays as it was.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // Doubled because the closing quote follows, which a single trailing backslash would escape.
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

class THandle {
public:
    explicit THandle(HANDLE handle) : handle_(handle) {}
    ~THandle()
    {
        // CreateFileW reports failure as INVALID_HANDLE_VALUE, other calls as null; neither is a
        // handle to close.
        if (handle_ != INVALID_HANDLE_VALUE && handle_) ::CloseHandle(handle_);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// A file the child inherits as one of its standard handles.
HANDLE Inheritable(const std::string& path, bool write)
{
    // TRUE marks the handle as inheritable; the child gets it only because CreateProcessW is also
    // told to inherit handles.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE file =
        ::CreateFileW(Wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("cannot open " + path);
    return file;
}

}  // namespace

TScratchFolder::TScratchFolder()
{
    static std::atomic<unsigned> count;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("qv-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++count));
        // False means the name is already taken, perhaps by a folder left from an earlier process
        // with the same id, so the next count is tried.
        if (std::filesystem::create_directory(path)) {
            path_ = path;
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

namespace {

// The program in the folder (the current one when empty), its standard handles those files; the
// process's handle, the caller's to close.
HANDLE Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& workingFolder,
             const std::string& input, const TScratchFolder& capture)
{
    std::wstring commandLine = Quoted(Wide(program));
    for (const std::string& argument : arguments) commandLine += L" " + Quoted(Wide(argument));
    const THandle in(Inheritable(input, false));
    const THandle out(Inheritable(capture.File("stdout"), true));
    const THandle errors(Inheritable(capture.File("stderr"), true));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.Get();
    startup.hStdOutput = out.Get();
    startup.hStdError = errors.Get();
    PROCESS_INFORMATION process{};
    const std::wstring folder = Wide(workingFolder);
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          workingFolder.empty() ? nullptr : folder.c_str(), &startup, &process))
        Fail("cannot run " + program);
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

TProgramRun Finish(HANDLE process, const TScratchFolder& capture)
{
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return {static_cast<int>(code), capture.Read("stdout"), capture.Read("stderr")};
}

}  // namespace

TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder, const std::string& input, const TProgramLimits& limits)
{
    const TScratchFolder capture;
    const std::string empty = capture.Write("stdin", "");
    const THandle child(Start(program, arguments, workingFolder, input.empty() ? empty : input, capture));
    // The address space bound and the peak memory are not kept here: the hostile-input tests that
    // use them are Linux's.
    const DWORD wait = limits.Seconds > 0 ? static_cast<DWORD>(limits.Seconds) * 1000 : INFINITE;
    if (::WaitForSingleObject(child.Get(), wait) == WAIT_TIMEOUT) ::TerminateProcess(child.Get(), 128 + 9);
    return Finish(child.Get(), capture);
}

TRunningProgram::TRunningProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    const std::string empty = capture_.Write("stdin", "");
    process_ = reinterpret_cast<std::intptr_t>(Start(program, arguments, "", empty, capture_));
}

TRunningProgram::~TRunningProgram()
{
    if (process_ < 0) return;
    Kill();
    const THandle child(reinterpret_cast<HANDLE>(process_));
    ::WaitForSingleObject(child.Get(), INFINITE);
}

void TRunningProgram::Kill() const { ::TerminateProcess(reinterpret_cast<HANDLE>(process_), 128 + 9); }

TProgramRun TRunningProgram::Wait()
{
    const THandle child(reinterpret_cast<HANDLE>(std::exchange(process_, -1)));
    return Finish(child.Get(), capture_);
}

const char PathListSeparator = ';';

void SetEnvironment(const std::string& name, const std::string& value) { ::_putenv_s(name.c_str(), value.c_str()); }
// An empty value takes the name out.
void UnsetEnvironment(const std::string& name) { ::_putenv_s(name.c_str(), ""); }

}  // namespace QvTest
