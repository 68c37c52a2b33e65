// The installed X backend from outside: a display that cannot be opened raises the platform's
// EDisplayError, caught here by its type.
#include <cstdio>

#include <quorventa/Packages.hpp>
#include <quorventa/Sysutils.hpp>
#include <quorventa/Vcl35.hpp>
#include <quorventa/X11Backend.hpp>

int main()
{
    const Packages::TInitializedUnits units(Vcl35::Units);
    try {
        Windows::SetWindowBackend(X11::CreateBackend("/nonexistent/display"));
    } catch (const Sysutils::EDisplayError& error) {
        std::printf("%s\n", error.what());
        return 0;
    }
    std::printf("the display /nonexistent/display opened\n");
    return 1;
}
