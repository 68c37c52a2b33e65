// The installed terminal backend from outside: a blue board of 2 x 2 pixels is one terminal cell,
// drawn in 24-bit blue (as the foreground of a block or the background of a space).
#include <cstdio>
#include <string>

#include <quorventa/Forms.hpp>
#include <quorventa/Packages.hpp>
#include <quorventa/Quorventa.h>
#include <quorventa/TerminalBackend.hpp>
#include <quorventa/ledScroller.h>

int main()
{
    const Packages::TInitializedUnits units(Quorventa::Units);
    std::FILE* cells = std::tmpfile();
    Windows::SetWindowBackend(Terminal::CreateBackend({fileno(cells), 1, 1}));
    {
        Forms::TForm form(nullptr);
        auto* board = new Ledscroller::TLedScroller(&form);
        board->SetColor(Graphics::clBlue);
        board->SetBounds(0, 0, 1, 2);
        board->SetParent(&form);
        Forms::Application->ProcessMessages();
    }
    std::string written(256, '\0');
    std::rewind(cells);
    written.resize(std::fread(written.data(), 1, written.size(), cells));
    const bool blue = written.find("8;2;0;0;255m") != std::string::npos;
    std::printf("%zu bytes written, %s\n", written.size(), blue ? "blue" : "not blue");
    return blue ? 0 : 1;
}
