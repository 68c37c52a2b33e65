// The installed Win32 backend from outside: on a desktop it becomes the window backend; where the
// desktop makes no windows, as under wine without a display, it raises the platform's
// EDisplayError, caught here by its type.
#include <cstdio>
#include <cstring>

#include <quorventa/Packages.hpp>
#include <quorventa/Sysutils.hpp>
#include <quorventa/Vcl35.hpp>
#include <quorventa/Win32Backend.hpp>

int main()
{
    const Packages::TInitializedUnits units(Vcl35::Units);
    try {
        Windows::SetWindowBackend(Win32::CreateBackend());
    } catch (const Sysutils::EDisplayError& error) {
        std::printf("%s\n", error.what());
        return 0;
    }
    const char* const name = Windows::GetWindowBackend().Name();
    std::printf("the window backend is %s\n", name);
    return std::strcmp(name, "win32") == 0 ? 0 : 1;
}
