#include <algorithm>
#include <array>
#include <istream>
#include <memory>
#include <sstream>

#include "FormTextInternal.hpp"
#include <quorventa/Streaming.hpp>

namespace Forms {

namespace {

using FormText::TFault;
using FormText::TObjectNode;
using FormText::TPropertyLine;
using FormText::TTextPos;
using Typinfo::TPropInfo;

using TLines = std::vector<const TPropertyLine*>;

// "Font.Name", the line's path up to and including segment.
std::string PathText(const TPropertyLine& line, std::size_t segment)
{
    // For the path Font.Name, segment 0 gives "Font" and segment 1 gives "Font.Name"; segment must
    // be below the path's size.
    std::string text = line.Path[0].Name;
    for (std::size_t i = 1; i <= segment; ++i) text += "." + line.Path[i].Name;
    return text;
}

bool EndsAt(const TPropertyLine& line, std::size_t segment) { return line.Path.size() == segment + 1; }

void CheckGivenOnce(const TLines& lines, std::size_t segment, const std::string& what)
{
    // The fault points at the second occurrence, since the first one alone would have been valid.
    if (lines.size() > 1) throw TFault{lines[1]->Path[segment].Pos, what + " is given twice"};
}

void LoadPictureData(Graphics::TGraphic& picture, const TLines& lines, std::size_t segment)
{
    const TPropertyLine& line = *lines[0];
    CheckGivenOnce(lines, segment, PathText(line, segment));
    // A path that goes on after Data, such as Data.Size, is refused at the segment that follows.
    if (!EndsAt(line, segment))
        throw TFault{line.Path[segment + 1].Pos,
                     "the data of a picture has no property " + line.Path[segment + 1].Name};
    if (line.Value.Kind != FormText::TValueKind::Binary)
        throw TFault{line.Value.Pos, PathText(line, segment) + " takes binary data in braces, not " +
                                         FormText::KindText(line.Value.Kind)};
    std::istringstream bytes(line.Value.Text);
    try {
        // A layer error from the picture is restated at the value's position, so the message names
        // both the property and the place in the text.
        picture.LoadFromStream(bytes);
    } catch (const Sysutils::Exception& error) {
        throw TFault{line.Value.Pos, PathText(line, segment) + " is not a picture: " + error.Message()};
    }
}

void ApplyLines(System::TObject& target, const TLines& lines, std::size_t segment);

// The lines whose segment names this row: one value, or the rows of the object the row holds.
void ApplyRow(System::TObject& target, const TPropInfo& row, const TLines& lines, std::size_t segment)
{
    const TPropertyLine& line = *lines[0];
    // An object row is never assigned itself; its lines must go at least one segment deeper.
    // Checking them all before descending guarantees that Path[segment + 1] exists when ApplyLines
    // reads it.
    if (row.GetObject) {
        for (const TPropertyLine* each : lines)
            if (EndsAt(*each, segment))
                throw TFault{each->Value.Pos, "property " + PathText(*each, segment) +
                                                  " holds an object: store its properties, as in " +
                                                  PathText(*each, segment) + ".Name = ..."};
        System::TObject* held = row.GetObject(target);
        if (!held) throw TFault{line.Path[segment].Pos, "property " + PathText(line, segment) + " holds no object"};
        ApplyLines(*held, lines, segment + 1);
        return;
    }
    // The lines were grouped by row, so more than one here means a repeated property. It is
    // refused before anything is written, rather than letting the last value win.
    CheckGivenOnce(lines, segment, "property " + PathText(line, segment));
    if (!EndsAt(line, segment))
        throw TFault{line.Path[segment + 1].Pos, "property " + PathText(line, segment) + " of type " +
                                                     row.PropType->Name + " has no property " +
                                                     line.Path[segment + 1].Name};
    // Reached for value rows only: an object row has returned above, whatever its Stored kind.
    if (row.Stored == Typinfo::TStoredKind::Never)
        throw TFault{line.Path[segment].Pos, "property " + PathText(line, segment) + " is not stored in forms"};
    FormText::ApplyValue(target, row, line.Value);
}

// Groups the lines by the row their segment names, then applies the groups in table order, a
// picture's data last.
void ApplyLines(System::TObject& target, const TLines& lines, std::size_t segment)
{
    // The first loop resolves all names before the second writes anything, so an unknown property
    // faults while this object is still untouched. Writing in table order makes the result
    // independent of the order of the lines in the text.
    const System::TMetaClass* metaClass = target.ClassType();
    auto* picture = dynamic_cast<Graphics::TGraphic*>(&target);
    std::vector<std::pair<const TPropInfo*, TLines>> groups;
    TLines pictureData;
    for (const TPropertyLine* line : lines) {
        const FormText::TPathSegment& name = line->Path[segment];
        // Data on a picture is taken out before the row lookup, because it is loaded as a stream
        // and not through a published row.
        if (picture && Sysutils::SameText(name.Name, "Data")) {
            pictureData.push_back(line);
            continue;
        }
        const TPropInfo* row = Typinfo::FindPropInfo(metaClass, name.Name);
        if (!row) throw TFault{name.Pos, std::string(metaClass->ClassName) + " has no property " + name.Name};
        // Lines for one row share a group even when others stand between them: Font.Name, Color,
        // Font.Size gives a Font group of two lines and a Color group of one.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& each) { return each.first == row; });
        if (group == groups.end()) group = groups.insert(groups.end(), {row, {}});
        group->second.push_back(line);
    }
    for (const TPropInfo* row : FormText::PublishedRows(metaClass)) {
        const auto group =
            std::find_if(groups.begin(), groups.end(), [&](const auto& each) { return each.first == row; });
        if (group != groups.end()) ApplyRow(target, *row, group->second, segment);
    }
    // Lines land in pictureData only when the cast above succeeded, so picture is not null here.
    if (!pictureData.empty()) LoadPictureData(*picture, pictureData, segment);
}

// The pointers refer into node.Properties, so the node must outlive the result and keep its
// property list unchanged.
TLines LinesOf(const TObjectNode& node)
{
    TLines lines;
    for (const TPropertyLine& line : node.Properties) lines.push_back(&line);
    return lines;
}

// Creates the components of a parsed form and fills them; nothing of it outlives a fault.
class TFormBuilder {
public:
    // The unique_ptr holds the root until everything has succeeded, and release then passes it to
    // the caller. loaded_ is not cleared between calls, so a builder serves one Build.
    Classes::TComponent* Build(const TObjectNode& root, Classes::TComponentClass rootClass, Classes::TComponent* owner)
    {
        std::unique_ptr<Classes::TComponent> created(Create(root, rootClass, owner));
        Fill(*created, root, false);
        // EndLoading waits until the last component is filled, so none of them finishes loading
        // against a half-built tree. An error it raises is reported at the root's name.
        FormText::AtPosition(root.Name.Pos, [&] {
            for (Classes::TComponent* component : loaded_) component->EndLoading();
        });
        return created.release();
    }

private:
    static Classes::TComponent* Create(const TObjectNode& node, Classes::TComponentClass required,
                                       Classes::TComponent* owner)
    {
        const std::string& className = node.ClassName.Name;
        const TTextPos pos = node.ClassName.Pos;
        const Classes::TComponentClass metaClass = Classes::GetClass(className);
        if (!metaClass) throw TFault{pos, "class " + className + " is not registered"};
        // A class without a Create function is refused here as well, before the call through that
        // pointer below.
        if (!metaClass->InheritsFrom(required) || !metaClass->Create)
            throw TFault{pos, "class " + className + " is not a " + required->ClassName + " that can be created"};
        return FormText::AtPosition(pos, [&] { return metaClass->Create(owner); });
    }

    // An owned control is placed on its owner, when that is a container.
    static void PlaceOnOwner(Classes::TComponent& component, const TObjectNode& node)
    {
        auto* control = dynamic_cast<Controls::TControl*>(&component);
        // A component without an owner gives a null container, as the cast of a null pointer is
        // null, and is simply not placed.
        auto* container = dynamic_cast<Controls::TWinControl*>(component.GetOwner());
        if (control && container) FormText::AtPosition(node.ClassName.Pos, [&] { control->SetParent(container); });
    }

    // The root comes in with owned false, so it is not put on the caller's owner even when that is
    // a container. BeginLoading comes before the name and the values, so those are set in the
    // loading state.
    void Fill(Classes::TComponent& component, const TObjectNode& node, bool owned)
    {
        component.BeginLoading();
        FormText::AtPosition(node.Name.Pos, [&] { component.SetName(node.Name.Name); });
        ApplyLines(component, LinesOf(node), 0);
        // Placed once its own values are in: placed before, a control would take its parent's
        // colour while ParentColor is still at its default, and a stored ParentColor = False
        // would then keep that colour instead of the Color it was saved with.
        if (owned) PlaceOnOwner(component, node);
        // The child is created with this component as its owner, which is also the container
        // PlaceOnOwner looks for once the child's own values are in.
        for (const TObjectNode& child : node.Children)
            Fill(*Create(child, Classes::TComponent::StaticClass(), &component), child, true);
        // Added after the recursion: a form holding a panel that holds a button is recorded as
        // button, panel, form.
        loaded_.push_back(&component);
    }

    // Owned components before their owner: an owner's Loaded sees its components complete.
    std::vector<Classes::TComponent*> loaded_;
};

TTextPos PositionOf(std::string_view text, std::size_t offset)
{
    TTextPos pos;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++pos.Line;
            pos.Column = 1;
        } else {
            ++pos.Column;
        }
    }
    return pos;
}

}  // namespace

Classes::TComponent* ReadComponentText(std::string_view text, Classes::TComponentClass rootClass,
                                       Classes::TComponent* owner)
{
    try {
        // Tested before parsing, so an oversized text costs no tree; the fault points at the first
        // byte beyond the limit.
        if (text.size() > MaxFormTextBytes)
            throw TFault{PositionOf(text, MaxFormTextBytes),
                         "form text is larger than " + std::to_string(MaxFormTextBytes) + " bytes"};
        const TObjectNode root = FormText::ParseForm(text);
        // Kept as a named local so that it lives until Build has returned; a temporary would be
        // gone before the first picture is loaded.
        const Graphics::TPixelBudget budget(MaxFormPixelBytes);
        // A null rootClass accepts any component class that can be created.
        return TFormBuilder().Build(root, rootClass ? rootClass : Classes::TComponent::StaticClass(), owner);
    } catch (const TFault& fault) {
        // Only TFault is translated; other exceptions pass through unchanged.
        throw Sysutils::EReadError("line " + std::to_string(fault.Pos.Line) + ", column " +
                                   std::to_string(fault.Pos.Column) + ": " + fault.What);
    }
}

Classes::TComponent* ReadComponentText(std::istream& in, Classes::TComponentClass rootClass, Classes::TComponent* owner)
{
    // One byte past the limit is enough for the text's reader to refuse it.
    std::string text;
    std::array<char, 1 << 16> chunk;
    // The size is tested between chunks, so the text held here exceeds the limit by at most one
    // chunk.
    while (text.size() <= MaxFormTextBytes) {
        in.read(chunk.data(), chunk.size());
        // Appended before the stream state is tested: the last, short read sets the fail state and
        // still delivers bytes.
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    // Reaching the end also stops the loop and is normal; only a bad stream is an error.
    if (in.bad()) throw Sysutils::EReadError("Cannot read the form text");
    return ReadComponentText(text, rootClass, owner);
}

}  // namespace Forms
