/*
 * Writes a component, its stored properties and the components it owns as form text. WriteObject
 * puts out the header, has WriteProperties write the rows, then calls itself for each owned
 * component. WriteProperties in turn calls itself for objects held by class-typed rows, extending
 * the prefix and not the indentation. WriteComponentText gathers everything in memory first, so a
 * form that cannot be written leaves the caller's stream untouched.
 */
#include <ostream>
#include <sstream>

#include "FormTextInternal.hpp"
#include <quorventa/Streaming.hpp>

namespace Forms {

namespace {

using Sysutils::EWriteError;

void CheckNesting(int depth, const std::string& what)
{
    if (depth > MaxFormNesting)
        throw EWriteError(what + " is nested deeper than " + std::to_string(MaxFormNesting) + " levels");
}

// A picture stores itself as its PNG bytes; an empty one has nothing to store.
void WritePictureData(std::ostream& out, const Graphics::TGraphic& picture, const std::string& prefix,
                      const std::string& indent)
{
    if (picture.GetEmpty()) return;
    std::ostringstream bytes;
    picture.SaveToPngStream(bytes);
    out << indent << prefix << "Data = {\n" << FormText::HexLines(bytes.str(), indent + "  ") << indent << "}\n";
}

// The object's stored rows in table order; the objects that class-typed rows hold write their
// own rows under the row's name.
void WriteProperties(std::ostream& out, const System::TObject& object, const std::string& prefix,
                     const std::string& indent, int depth)
{
    // At depth d the prefix holds d - 1 names, so a row's path has d parts. The limit thus matches
    // the longest path the parser accepts, and it also stops objects that hold each other in a
    // circle.
    CheckNesting(depth, "Property " + prefix);
    for (const Typinfo::TPropInfo* row : FormText::PublishedRows(object.ClassType())) {
        if (!Typinfo::ShouldWriteProp(object, *row)) continue;
        if (!row->GetObject) {
            out << indent << prefix << row->Name << " = " << FormText::ValueText(object, *row) << '\n';
            continue;
        }
        // A row that holds null writes no line.
        if (const System::TObject* held = row->GetObject(object))
            WriteProperties(out, *held, prefix + row->Name + ".", indent, depth + 1);
    }
    // A picture reached through the row ImageLedOn has the prefix "ImageLedOn.", so its bytes go
    // out as ImageLedOn.Data, after its ordinary rows.
    if (const auto* picture = dynamic_cast<const Graphics::TGraphic*>(&object))
        WritePictureData(out, *picture, prefix, indent);
}

void WriteObject(std::ostream& out, const Classes::TComponent& component, int depth)
{
    const std::string className = component.ClassName().str();
    if (component.GetName().IsEmpty()) throw EWriteError("A " + className + " without a name cannot be written");
    CheckNesting(depth, "Component " + component.GetName().str());
    const std::string indent(static_cast<std::size_t>(2 * (depth - 1)), ' ');
    out << indent << "object " << component.GetName().str() << ": " << className << '\n';
    // Depth starts again at 1 because it counts the parts of a property path here, not nested
    // objects.
    WriteProperties(out, component, "", indent + "  ", 1);
    for (int i = 0; i < component.ComponentCount(); ++i) WriteObject(out, *component.GetComponent(i), depth + 1);
    out << indent << "end\n";
}

}  // namespace

void WriteComponentText(std::ostream& out, const Classes::TComponent& root)
{
    std::ostringstream text;
    WriteObject(text, root, 1);
    out << text.str();
    if (!out) throw EWriteError("Cannot write the form text of " + root.GetName().str());
}

}  // namespace Forms
