/*
 * Parses form texts, single values and property paths, and turns property values back into the
 * same notation. A scanner runs forward over the text and hands out names, paths and values;
 * ObjectAfterKeyword calls itself for nested objects to build the tree that ParseForm returns.
 * Parsing knows nothing of classes: a value keeps its kind and text until ApplyValue checks it
 * against a property row and writes it. In the other direction ValueText and HexLines produce text
 * in the scanner's notation. A syntax fault leaves as a TFault with the line and column it
 * concerns.
 */
#include "FormTextInternal.hpp"

#include <quorventa/Classes.hpp>
#include <quorventa/Streaming.hpp>

namespace Forms::FormText {

namespace {

using Sysutils::IsIdentChar;
using Sysutils::IsIdentStart;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// '\n' is left out because a line end closes a property or an object header; '\r' is in, so lines
// ended by CR LF read like lines ended by LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Gives -1 for a character that is no hexadecimal digit, '\0' included, so callers can test the
// sign.
int HexValue(char c)
{
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsHexDigit(char c) { return HexValue(c) >= 0; }

// Walks the text keeping line and column; every fault names the position it stands at.
class TScanner {
public:
    explicit TScanner(std::string_view text) : text_(text) {}

    TTextPos Pos() const { return pos_; }
    bool AtEnd() const { return at_ == text_.size(); }
    // '\0' at the end; AtEnd tells it from a NUL in the text.
    char Peek(std::size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
    bool At(char c) const { return !AtEnd() && Peek() == c; }

    // Must not be called at the end of the text, since text_[at_] is read unchecked. The loops
    // over names rely on IsIdentChar refusing the '\0' that Peek gives there.
    void Advance()
    {
        if (text_[at_] == '\n') {
            ++pos_.Line;
            pos_.Column = 1;
        } else {
            ++pos_.Column;
        }
        ++at_;
    }

    [[noreturn]] void Fail(const std::string& what) const { throw TFault{pos_, what}; }
    [[noreturn]] static void FailAt(TTextPos pos, const std::string& what) { throw TFault{pos, what}; }

    std::string Describe() const
    {
        if (AtEnd()) return "the end of the text";
        // Through unsigned char a byte such as 0xE9 is reported as #233 and not as a negative
        // number.
        const auto c = static_cast<unsigned char>(Peek());
        if (c == '\n') return "the end of the line";
        if (c >= 0x20 && c < 0x7F) return Sysutils::Quoted(std::string(1, static_cast<char>(c)));
        return "character #" + std::to_string(c);
    }

    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(Peek())) Advance();
    }

    void SkipBlankLines()
    {
        for (SkipBlanks(); At('\n'); SkipBlanks()) Advance();
    }

    // The end of the text counts as a line end, so the last 'end' needs no newline after it.
    void EndOfLine()
    {
        SkipBlanks();
        if (AtEnd()) return;
        if (Peek() != '\n') Fail("expected the end of the line, found " + Describe());
        Advance();
    }

    void Expect(char c)
    {
        SkipBlanks();
        if (!At(c)) Fail("expected " + Sysutils::Quoted(std::string(1, c)) + ", found " + Describe());
        Advance();
    }

    TPathSegment Identifier(const std::string& what)
    {
        SkipBlanks();
        return IdentifierHere(what);
    }

    // Skips no blanks, which keeps "Font. Name" from reading as a path: the blank after the dot
    // starts no identifier and faults there.
    TPathSegment IdentifierHere(const std::string& what)
    {
        TPathSegment segment{{}, pos_};
        if (!IsIdentStart(Peek())) Fail("expected " + what + ", found " + Describe());
        const std::size_t from = at_;
        while (IsIdentChar(Peek())) Advance();
        segment.Name = std::string(text_.substr(from, at_ - from));
        return segment;
    }

    // Name('.'Name)*, no blanks inside.
    std::vector<TPathSegment> PathFrom(TPathSegment first)
    {
        std::vector<TPathSegment> path{std::move(first)};
        while (At('.')) {
            Advance();
            path.push_back(IdentifierHere("a property name after '.'"));
            if (path.size() > static_cast<std::size_t>(MaxFormNesting))
                FailAt(path.back().Pos, "property path has more than " + std::to_string(MaxFormNesting) + " parts");
        }
        return path;
    }

    // The first character decides the kind; nothing is converted to a number or checked against a
    // property yet. What follows the value is left unread, so the caller must go on with EndOfLine
    // or AtEnd, or trailing text goes unnoticed.
    TValue Value()
    {
        SkipBlanks();
        TValue value;
        // Taken after the blanks and before the token, so a later fault from ApplyValue points at
        // the value's first character.
        value.Pos = pos_;
        const char c = Peek();
        if (AtEnd()) Fail("expected a value, found " + Describe());
        if (c == '\'' || c == '#') {
            value.Kind = TValueKind::String;
            value.Text = StringValue();
        } else if (c == '{') {
            value.Kind = TValueKind::Binary;
            value.Text = BinaryValue();
        } else if (c == '-' || c == '$' || IsDigit(c)) {
            value.Kind = TValueKind::Integer;
            value.Text = IntegerText();
        } else if (IsIdentStart(c)) {
            value.Kind = TValueKind::Identifier;
            value.Text = IdentifierHere("a value").Name;
        } else if (c == '[') {
            value.Kind = TValueKind::Set;
            value.Text = SetValue();
        } else {
            Fail("expected a value, found " + Describe());
        }
        return value;
    }

private:
    std::string StringValue()
    {
        // Pieces join only when they touch: 'It''s'#13'on' gives the seven bytes It's, CR, on. A
        // blank ends the string, and a further piece after it is then refused by the caller as
        // trailing text.
        std::string text;
        for (;;) {
            if (At('\''))
                QuotedPiece(text);
            else if (At('#'))
                CharacterCode(text);
            else
                return text;
        }
    }

    // Printable ASCII only: any other character is written as a code, so a text has one spelling.
    void QuotedPiece(std::string& text)
    {
        const TTextPos start = pos_;
        const std::size_t open = at_;
        Advance();
        for (;;) {
            if (AtEnd() || Peek() == '\n') FailAt(start, "string is not closed on its line");
            const auto c = static_cast<unsigned char>(Peek());
            if (c < 0x20 || c >= 0x7F) FailOnCodeInQuotes(open);
            Advance();
            // A quote followed by another stands for one quote and the piece goes on; a quote
            // followed by anything else has closed it.
            if (c == '\'') {
                if (!At('\'')) return;
                Advance();
            }
            text += static_cast<char>(c);
        }
    }

    // Names the character in the ANSI code page, its codes there, and the piece as it is written.
    [[noreturn]] void FailOnCodeInQuotes(std::size_t open) const
    {
        std::size_t end = at_;
        // NextCharacter moves end past the whole character, so one of several bytes is suggested
        // with a code for each byte.
        const char32_t code = System::NextCharacter(text_, end, System::GetAnsiCodePage());
        std::string piece;
        // Collects the piece from its opening quote with doubled quotes made single, up to the
        // closing quote, the line end or the end of the text. QuoteString doubles them again, so
        // the message shows a spelling that parses.
        for (std::size_t k = open + 1; k < text_.size() && text_[k] != '\n'; ++k) {
            if (text_[k] == '\'' && (k + 1 == text_.size() || text_[++k] != '\'')) break;
            piece += text_[k];
        }
        Fail("character " + System::CodePointName(code) + " in quotes: write it outside the quotes as " +
             QuoteString(text_.substr(at_, end - at_)) + ", as in " + QuoteString(piece));
    }

    void CharacterCode(std::string& text)
    {
        const TTextPos start = pos_;
        Advance();
        if (!IsDigit(Peek())) Fail("expected a character code after '#', found " + Describe());
        unsigned code = 0;
        while (IsDigit(Peek())) {
            code = code * 10 + static_cast<unsigned>(Peek() - '0');
            // Tested after each digit, so code is at most 255 before the next multiplication and
            // cannot overflow however many digits follow. For #256 it goes 2, 25, 256 and faults
            // at the '#'.
            if (code > 255) FailAt(start, "character code is beyond #255");
            Advance();
        }
        text += static_cast<char>(code);
    }

    // '[' names separated by ',' ']' on one line, possibly none.
    std::string SetValue()
    {
        // The result is normalized: "[ A , B ]" becomes "[A,B]" and "[ ]" becomes "[]". A comma
        // must be followed by a name, so "[A,]" faults at the bracket.
        Advance();
        std::string text = "[";
        SkipBlanks();
        if (!At(']')) {
            for (;;) {
                text += Identifier("a name in the set").Name;
                SkipBlanks();
                if (!At(',')) break;
                Advance();
                text += ',';
            }
        }
        Expect(']');
        return text + ']';
    }

    void Digits(bool (*isDigit)(char), const char* what)
    {
        if (!isDigit(Peek())) Fail(std::string("expected ") + what + ", found " + Describe());
        while (isDigit(Peek())) Advance();
    }

    std::string IntegerText()
    {
        // The number stays as written, sign and prefix included, such as -$1F; its range is left
        // to TextToOrd, which knows the property's type.
        const std::size_t from = at_;
        if (At('-')) Advance();
        if (At('$')) {
            Advance();
            Digits(IsHexDigit, "hexadecimal digits");
        } else if (At('0') && (Peek(1) == 'x' || Peek(1) == 'X')) {
            Advance();
            Advance();
            Digits(IsHexDigit, "hexadecimal digits");
        } else {
            Digits(IsDigit, "digits");
        }
        // Without this check 12ab would be taken as 12 and the fault would speak of what follows
        // the value, not of a bad number.
        if (IsIdentChar(Peek())) Fail("unexpected " + Describe() + " in a number");
        return std::string(text_.substr(from, at_ - from));
    }

    // Pairs of hexadecimal digits; blanks and line ends may stand between pairs.
    std::string BinaryValue()
    {
        const TTextPos start = pos_;
        Advance();
        std::string bytes;
        for (;;) {
            while (!AtEnd() && (IsBlank(Peek()) || Peek() == '\n')) Advance();
            if (AtEnd()) FailAt(start, "binary data is not closed by '}'");
            if (Peek() == '}') {
                Advance();
                return bytes;
            }
            const int high = HexValue(Peek());
            if (high < 0) Fail("expected a hexadecimal digit, found " + Describe());
            Advance();
            // The second digit must follow directly, since blanks are skipped only before a pair.
            // The pair 89 gives 8 << 4 | 9, which is 137; "8 9" faults at the blank.
            const int low = AtEnd() ? -1 : HexValue(Peek());
            if (low < 0) Fail("expected the second hexadecimal digit of a byte, found " + Describe());
            Advance();
            bytes += static_cast<char>(high << 4 | low);
        }
    }

    std::string_view text_;
    // Byte offset of the next unread character, from 0 up to the text's size. Advance moves it
    // together with pos_, so both name the same place.
    std::size_t at_ = 0;
    TTextPos pos_;
};

bool IsKeyword(const TPathSegment& segment, const char* keyword) { return Sysutils::SameText(segment.Name, keyword); }

// The object whose 'object' keyword has just been read.
TObjectNode ObjectAfterKeyword(TScanner& scanner, const TPathSegment& keyword, int depth)
{
    // Bounds the recursion as well as the form: the root is read with depth 1, and with a limit of
    // 32 an object at depth 33 faults at its keyword before its name is read.
    if (depth > MaxFormNesting)
        TScanner::FailAt(keyword.Pos, "objects are nested deeper than " + std::to_string(MaxFormNesting) + " levels");
    TObjectNode node;
    node.Name = scanner.Identifier("a component name");
    scanner.Expect(':');
    node.ClassName = scanner.Identifier("a class name");
    scanner.EndOfLine();
    for (;;) {
        scanner.SkipBlankLines();
        if (scanner.AtEnd()) scanner.Fail("expected 'end' of object " + node.Name.Name + ", found the end of the text");
        // The first name on a line is compared with both keywords before it can begin a path, so a
        // property path cannot start with either word. After a dot they are ordinary names.
        TPathSegment first = scanner.Identifier("a property, 'object' or 'end'");
        if (IsKeyword(first, "end")) {
            scanner.EndOfLine();
            return node;
        }
        if (IsKeyword(first, "object")) {
            // Children and properties go to separate lists: the order within each is kept, but not
            // how their lines were mixed.
            node.Children.push_back(ObjectAfterKeyword(scanner, first, depth + 1));
            continue;
        }
        TPropertyLine line{scanner.PathFrom(std::move(first)), {}};
        scanner.Expect('=');
        line.Value = scanner.Value();
        scanner.EndOfLine();
        node.Properties.push_back(std::move(line));
    }
}

}  // namespace

// Accepts exactly one root object, with nothing but blank lines before and after it.
TObjectNode ParseForm(std::string_view text)
{
    TScanner scanner(text);
    scanner.SkipBlankLines();
    const TPathSegment keyword = scanner.Identifier("'object'");
    if (!IsKeyword(keyword, "object")) TScanner::FailAt(keyword.Pos, "expected 'object', found " + keyword.Name);
    TObjectNode root = ObjectAfterKeyword(scanner, keyword, 1);
    scanner.SkipBlankLines();
    if (!scanner.AtEnd())
        scanner.Fail("expected the end of the text after the root's 'end', found " + scanner.Describe());
    return root;
}

// Blanks may surround the value, but a line end may not: it counts as text left over after the
// value.
TValue ParseValue(std::string_view text)
{
    TScanner scanner(text);
    TValue value = scanner.Value();
    scanner.SkipBlanks();
    if (!scanner.AtEnd()) scanner.Fail("unexpected " + scanner.Describe() + " after the value");
    return value;
}

// No blanks are allowed, not even at the ends, and an empty path faults because at least one name
// is required. Callers can therefore rely on a result with one segment or more.
std::vector<TPathSegment> ParsePath(std::string_view text)
{
    TScanner scanner(text);
    std::vector<TPathSegment> path = scanner.PathFrom(scanner.IdentifierHere("a property name"));
    if (!scanner.AtEnd()) scanner.Fail("unexpected " + scanner.Describe() + " in a property path");
    return path;
}

const char* KindText(TValueKind kind)
{
    switch (kind) {
    case TValueKind::Integer:
        return "an integer";
    case TValueKind::String:
        return "a string";
    case TValueKind::Binary:
        return "binary data";
    case TValueKind::Set:
        return "a set";
    default:
        return "an identifier";
    }
}

std::string QuoteString(std::string_view text)
{
    std::string quoted;
    bool open = false;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        const bool printable = code >= 0x20 && code < 0x7F;
        // A quote is written only where printable and other characters meet. For the bytes a, CR,
        // 5 this gives 'a'#13'5': the digit stands inside quotes, so it cannot be read as part of
        // the code before it.
        if (printable != open) {
            quoted += '\'';
            open = printable;
        }
        if (printable)
            quoted += c == '\'' ? "''" : std::string(1, c);
        else
            quoted += '#' + std::to_string(code);
    }
    if (open) quoted += '\'';
    return quoted.empty() ? "''" : quoted;
}

std::string HexLines(std::string_view bytes, const std::string& indent)
{
    constexpr std::size_t BytesPerLine = 32;
    constexpr char digits[] = "0123456789ABCDEF";
    std::string lines;
    // Forty bytes make a line of 64 digits and one of 16, as substr cuts the last piece short.
    // Empty input gives no line at all.
    for (std::size_t from = 0; from < bytes.size(); from += BytesPerLine) {
        lines += indent;
        for (const char c : bytes.substr(from, BytesPerLine)) {
            const auto code = static_cast<unsigned char>(c);
            lines += digits[code >> 4];
            lines += digits[code & 0xF];
        }
        lines += '\n';
    }
    return lines;
}

std::string ValueText(const System::TObject& instance, const Typinfo::TPropInfo& row)
{
    // The row must have GetStr or GetOrd. Callers deal with rows that have GetObject first.
    if (row.GetStr) return QuoteString(row.GetStr(instance).str());
    return Typinfo::OrdToText(row, row.GetOrd(instance));
}

void ApplyValue(System::TObject& instance, const Typinfo::TPropInfo& row, const TValue& value)
{
    const bool ordinal = row.SetOrd != nullptr;
    // A set fits only a type that has IdentToInt, and binary data fits no row here. A row with
    // neither SetOrd nor SetStr takes nothing, so the write below finds one of them present.
    const bool fits = ordinal ? value.Kind == TValueKind::Integer || value.Kind == TValueKind::Identifier ||
                                    (value.Kind == TValueKind::Set && row.PropType->IdentToInt)
                              : row.SetStr && value.Kind == TValueKind::String;
    if (!fits)
        throw TFault{value.Pos, std::string("property ") + row.Name + " of type " + row.PropType->Name +
                                    " cannot take " + KindText(value.Kind)};
    // Conversion and setter both run inside AtPosition, so an error from either is reported at the
    // value's place in the text.
    AtPosition(value.Pos, [&] {
        if (ordinal)
            row.SetOrd(instance, Typinfo::TextToOrd(row, value.Text));
        else
            row.SetStr(instance, System::AnsiString(value.Text));
    });
}

std::vector<const Typinfo::TPropInfo*> PublishedRows(const System::TMetaClass* metaClass)
{
    std::vector<const Typinfo::TPropInfo*> rows = Typinfo::GetPropList(metaClass);
    // Looking a name up from metaClass yields the row that counts for this class; a row of the
    // same name that is not that one is dropped, so no property is written twice.
    std::erase_if(rows,
                  [&](const Typinfo::TPropInfo* row) { return Typinfo::FindPropInfo(metaClass, row->Name) != row; });
    return rows;
}

}  // namespace Forms::FormText
