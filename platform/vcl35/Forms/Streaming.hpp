#pragma once
// Form streaming, part of the unit Forms (it needs controls for parents and pictures for their
// data): components, their published properties and the components they own, as text. Values are
// reached through the classes' property tables only, never through their members.
//
//   object Form1: TForm                   the root: name and class
//     Caption = 'Board'                   one property a line
//     object LedScroller1: TLedScroller   an owned component; a control gets the container as Parent
//       Color = clRed
//       Font.Name = 'Sans'                a property of the object a class-typed property holds
//       ImageLedOn.Data = {               a picture's own bytes (PNG), in hexadecimal
//         89504E470D0A1A0A
//       }
//       Text = 'It''s'#13'on'
//     end
//   end
//
// Values: integers in decimal (reading also takes $1F and 0x1F), enumerations and booleans by
// identifier (alClient, True), colours by name (clRed) or number, strings in single quotes with
// '' for a quote and #NNN for a character outside printable ASCII, the pieces joined without
// spaces. Writing leaves out what Typinfo::ShouldWriteProp refuses and an empty picture's data.
//
// Reading first parses the whole text, then creates a new root of the stored class and applies
// each object's lines in the order of its class's property table, whatever their order in the
// text, through the write accesses; a control is put on its container after its own lines and
// before its components are read. The objects that class-typed properties hold (a font, a
// picture) are filled in place through their own rows and persistence, never handed to the
// owner's setter. Every component is marked loading (BeginLoading) while it is read; once the
// whole form has been read, EndLoading runs Loaded once per component, the owned components
// before their owner. Any fault raises EReadError "line L, column C: what" and frees everything
// that was created, so the caller's open form is never touched: it is replaced only on success.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include <quorventa/Forms.hpp>

namespace Forms {

// Larger form texts are refused, as are objects nested deeper (the root is level 1) and property
// paths with more segments.
constexpr std::size_t MaxFormTextBytes = std::size_t{16} << 20;
constexpr int MaxFormNesting = 32;
// The pictures a form's reading may ask for in all, 4 bytes a pixel: windows of its controls,
// pictures from its data, whatever the controls build for themselves, each counted when it is
// made (Graphics::TPixelBudget). The one that would pass it raises EReadError at the line that
// asked for it, before its memory is taken.
constexpr std::uint64_t MaxFormPixelBytes = std::uint64_t{1} << 30;

// A component without a name raises EWriteError naming its class.
PACKAGE void WriteComponentText(std::ostream& out, const Classes::TComponent& root);
// The new root, owned by owner or, when owner is null, by the caller. The stored class must be
// registered (RegisterClass) and be or derive from rootClass; the classes of owned components
// must be registered components.
PACKAGE Classes::TComponent* ReadComponentText(std::string_view text, Classes::TComponentClass rootClass,
                                               Classes::TComponent* owner);
PACKAGE Classes::TComponent* ReadComponentText(std::istream& in, Classes::TComponentClass rootClass,
                                               Classes::TComponent* owner);

// Written aside and renamed into place, so a failure leaves the old file whole.
PACKAGE void SaveComponentToFile(const std::string& fileName, const Classes::TComponent& root);
// A file that cannot be opened or is no regular file raises EFOpenError naming it and the reason
// (Sysutils::OpenRegularFile); at most one byte more than MaxFormTextBytes is read, and faults of
// its text raise EReadError naming the file before the line and column.
PACKAGE Classes::TComponent* LoadComponentFromFile(const std::string& fileName, Classes::TComponentClass rootClass,
                                                   Classes::TComponent* owner);

// One property by its path ("Font.Name") in the value syntax above, for editing. Getting an
// object-valued property gives its class name in parentheses ("(TFont)") or nil. Setting goes
// through the last row's write access; a class-typed row takes nil, a picture-typed one also a
// picture file's name in quotes, whose picture is handed to the write access. A path that names
// no property raises EPropertyError, a value that does not fit EPropertyConvertError, both naming
// them; a picture file that cannot be read raises as TGraphic::LoadFromFile does.
PACKAGE std::string GetPropertyText(const System::TObject& instance, const std::string& path);
PACKAGE void SetPropertyText(System::TObject& instance, const std::string& path, const std::string& value);

}  // namespace Forms
