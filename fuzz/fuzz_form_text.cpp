// The form text reader on any text naming a form with LED boards. A form it accepts, written
// and read again, is written the same; a form asking for more pictures than the reader's budget
// is refused before they are made, so no input takes more memory than that and the text.
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <quorventa/Classes.hpp>
#include <quorventa/Forms.hpp>
#include <quorventa/Streaming.hpp>

#include "FuzzHarness.hpp"
#include <quorventa/ledScroller.h>

namespace {

std::unique_ptr<Classes::TComponent> Read(std::string_view text)
{
    return std::unique_ptr<Classes::TComponent>(Forms::ReadComponentText(text, Forms::TForm::StaticClass(), nullptr));
}

std::string Written(const Classes::TComponent& root)
{
    std::ostringstream text;
    Forms::WriteComponentText(text, root);
    return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QvFuzz::StartUp();
    Classes::RegisterClass(Forms::TForm::StaticClass());
    Classes::RegisterClass(Ledscroller::TLedScroller::StaticClass());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<Classes::TComponent> root;
    if (QvFuzz::Refuses<Sysutils::EReadError>([&] { root = Read(text); })) return 0;
    const std::string first = Written(*root);
    root.reset();
    std::unique_ptr<Classes::TComponent> again;
    if (QvFuzz::Refuses<Sysutils::EReadError>([&] { again = Read(first); }))
        QvFuzz::Finding("the reader refuses the text it wrote:\n" + first);
    QvFuzz::Require(Written(*again) == first, "the form changed when written and read again:\n" + first);
    return 0;
}
