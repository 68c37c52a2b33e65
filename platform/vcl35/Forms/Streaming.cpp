/*
 * Saves and loads components as files and gives access to single properties by path.
 * GetPropertyText and SetPropertyText first let ResolvePath find the object and row a path ends
 * at, then read or write there. Parser faults are turned into the unit's exceptions with the path
 * or file named, so no TFault reaches the caller.
 */
#include <quorventa/Streaming.hpp>

#include <sstream>

#include "FormTextInternal.hpp"

namespace Forms {

using Sysutils::Quoted;

namespace {

struct TPropertyTarget {
    System::TObject* Object;
    const Typinfo::TPropInfo* Row;
};

// Walks a path through the objects that class-typed rows hold, to the last row.
TPropertyTarget ResolvePath(System::TObject& instance, const std::string& path)
{
    std::vector<FormText::TPathSegment> segments;
    try {
        segments = FormText::ParsePath(path);
    } catch (const FormText::TFault& fault) {
        throw Sysutils::EPropertyError("Property path " + Quoted(path) + " is invalid: " + fault.What);
    }
    // ParsePath gives at least one segment, so Row is set by the time the target is returned. For
    // "Font.Name" the first pass finds the row Font; the second moves to the object it holds and
    // finds Name there.
    TPropertyTarget target{&instance, nullptr};
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) {
            // A row of a plain type and a class-typed row that holds null end in the same error,
            // as neither offers an object to go on with.
            System::TObject* held = target.Row->GetObject ? target.Row->GetObject(*target.Object) : nullptr;
            if (!held)
                throw Sysutils::EPropertyError("Property " + segments[i - 1].Name + " in " + Quoted(path) +
                                               " holds no object with properties");
            target.Object = held;
        }
        target.Row = &Typinfo::GetPropInfo(*target.Object, segments[i].Name);
    }
    return target;
}

bool IsNil(const FormText::TValue& value)
{
    return value.Kind == FormText::TValueKind::Identifier && Sysutils::SameText(value.Text, "nil");
}

bool HoldsPicture(const Typinfo::TPropInfo& row)
{
    // Rows of types without a class have no ClassRef, so it is tested before the call.
    return row.PropType->ClassRef && row.PropType->ClassRef()->InheritsFrom(Graphics::TBitmap::StaticClass());
}

void SetObjectValue(const TPropertyTarget& target, const FormText::TValue& value, const std::string& path)
{
    if (IsNil(value)) {
        Typinfo::SetObjectProp(*target.Object, target.Row->Name, nullptr);
        return;
    }
    if (!HoldsPicture(*target.Row) || value.Kind != FormText::TValueKind::String)
        throw Sysutils::EPropertyConvertError(
            "Property " + path + " holds an object: it takes nil" +
            (HoldsPicture(*target.Row) ? " or a picture file name in quotes" : ", or set its own properties"));
    // The picture lives only until this function returns, so a write access must not keep the
    // pointer it is given.
    Graphics::TBitmap picture;
    picture.LoadFromFile(value.Text);
    Typinfo::SetObjectProp(*target.Object, target.Row->Name, &picture);
}

}  // namespace

void SaveComponentToFile(const std::string& fileName, const Classes::TComponent& root)
{
    // The whole text is made before the file is touched, so a component that cannot be written
    // changes nothing on disk.
    std::ostringstream text;
    WriteComponentText(text, root);
    Sysutils::SaveFileAside(fileName, text.str());
}

Classes::TComponent* LoadComponentFromFile(const std::string& fileName, Classes::TComponentClass rootClass,
                                           Classes::TComponent* owner)
{
    // One byte past the limit is enough for the text's reader to refuse it, naming the place.
    const std::string text = Sysutils::ReadRegularFileHead(fileName, MaxFormTextBytes + 1, "form file");
    try {
        return ReadComponentText(text, rootClass, owner);
    } catch (const Sysutils::EReadError& error) {
        throw Sysutils::EReadError(fileName + ": " + error.Message());
    }
}

std::string GetPropertyText(const System::TObject& instance, const std::string& path)
{
    // The cast only serves ResolvePath's signature, which SetPropertyText shares; the object is
    // just read here.
    const TPropertyTarget target = ResolvePath(const_cast<System::TObject&>(instance), path);
    if (!target.Row->GetObject) return FormText::ValueText(*target.Object, *target.Row);
    const System::TObject* held = target.Row->GetObject(*target.Object);
    return held ? "(" + held->ClassName().str() + ")" : "nil";
}

void SetPropertyText(System::TObject& instance, const std::string& path, const std::string& value)
{
    // Resolved outside the try block: a bad path raises EPropertyError as it stands, while a fault
    // in the value becomes EPropertyConvertError below.
    const TPropertyTarget target = ResolvePath(instance, path);
    try {
        const FormText::TValue parsed = FormText::ParseValue(value);
        // The choice rests on SetObject, so a class-typed row without write access goes to
        // ApplyValue, which refuses it because it has neither SetOrd nor SetStr.
        if (target.Row->SetObject)
            SetObjectValue(target, parsed, path);
        else
            FormText::ApplyValue(*target.Object, *target.Row, parsed);
    } catch (const FormText::TFault& fault) {
        throw Sysutils::EPropertyConvertError("Cannot set " + path + " to " + value + ": " + fault.What);
    }
}

}  // namespace Forms
