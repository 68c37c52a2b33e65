// Internal to vcl35.bpl; not installed.
#pragma once
// The syntax of form texts (Streaming.hpp): parsing into a tree, and the value notation both ways.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <quorventa/Typinfo.hpp>

namespace Forms::FormText {

// 1-based; columns count bytes.
struct TTextPos {
    int Line = 1;
    int Column = 1;
};

// A fault in the text; the reader turns it into EReadError, property access into a conversion error.
struct TFault {
    TTextPos Pos;
    std::string What;
};

enum class TValueKind { Integer, Identifier, String, Binary, Set };

struct TValue {
    TValueKind Kind = TValueKind::Identifier;
    // The integer or identifier as written, the string's characters, the binary bytes, or the set
    // as "[Name,Name]" without blanks.
    std::string Text;
    TTextPos Pos;
};

struct TPathSegment {
    std::string Name;
    TTextPos Pos;
};

struct TPropertyLine {
    std::vector<TPathSegment> Path;
    TValue Value;
};

struct TObjectNode {
    TPathSegment Name;
    TPathSegment ClassName;
    std::vector<TPropertyLine> Properties;
    std::vector<TObjectNode> Children;
};

// Faults: TFault with the position of the offending character.
TObjectNode ParseForm(std::string_view text);
TValue ParseValue(std::string_view text);
std::vector<TPathSegment> ParsePath(std::string_view text);

// "Value kind" names for messages: "an integer", "a string", ...
const char* KindText(TValueKind kind);

std::string QuoteString(std::string_view text);
// An ordinal or string property's value as a form text writes it.
std::string ValueText(const System::TObject& instance, const Typinfo::TPropInfo& row);
// Writes an ordinal or string value through the row's write access; a value of the wrong kind or
// out of range, and any error the write raises, is a TFault at the value.
void ApplyValue(System::TObject& instance, const Typinfo::TPropInfo& row, const TValue& value);
// The class's published rows in table order, a row that a derived class re-publishes at the
// derived position only.
std::vector<const Typinfo::TPropInfo*> PublishedRows(const System::TMetaClass* metaClass);
// Runs action; a layer error it raises becomes a TFault at pos with the error's message.
template <class Action>
auto AtPosition(TTextPos pos, Action&& action)
{
    try {
        return action();
    } catch (const Sysutils::Exception& error) {
        throw TFault{pos, error.Message()};
    }
}
// Binary data as lines of hexadecimal, each indented and ended by a newline.
std::string HexLines(std::string_view bytes, const std::string& indent);

}  // namespace Forms::FormText
