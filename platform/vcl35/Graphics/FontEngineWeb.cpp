#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EmbeddedFacesWebInternal.hpp"
#include "FontEngineFreeTypeInternal.hpp"

namespace Graphics::FontEngine {

namespace {

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The generic names as the tests' font configuration spells them out, so that a family is drawn
// in the same face as on Linux.
std::string FamilyOf(const std::string& name)
{
    const std::string lowered = Lowered(name);
    if (lowered == "serif") return "dejavu serif";
    if (lowered == "mono" || lowered == "monospace") return "dejavu sans mono";
    if (lowered == "sans" || lowered == "sans-serif") return "dejavu sans";
    return lowered;
}

struct TOfferedFace {
    TFaceMatch Match;
    std::string Family;  // lowered
    bool Bold;
    bool Italic;
};

// Chooses among the embedded faces as fontconfig does among files: the family asked for, else the
// default face's; within it the slant first, then the weight. A character the chosen face lacks is
// taken from the first embedded face in that order of preference that has it.
class TEngine : public TFreeTypeEngine {
public:
    TEngine()
    {
        for (const TEmbeddedFace& embedded : EmbeddedFaces()) {
            TFaceMatch match{embedded.File, 0, embedded.Bytes};
            const FT_Face face = Face(match);
            offered_.push_back({match, Lowered(face->family_name ? face->family_name : ""),
                                (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                                (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0});
        }
        if (offered_.empty()) throw Sysutils::EFontError("The font engine has no face: the program embeds none");
    }

private:
    TFaceMatch Match(const TFontKey& key) override { return Preferred(key).front()->Match; }

    std::optional<TFaceMatch> Fallback(const TFontKey& key, char32_t code) override
    {
        for (const TOfferedFace* face : Preferred(key))
            if (FT_Get_Char_Index(Face(face->Match), code) != 0) return face->Match;
        return std::nullopt;
    }

    std::vector<const TOfferedFace*> Preferred(const TFontKey& key) const
    {
        const std::string wanted = FamilyOf(key.Name);
        const bool known = std::any_of(offered_.begin(), offered_.end(),
                                       [&](const TOfferedFace& face) { return face.Family == wanted; });
        const std::string& family = known ? wanted : offered_.front().Family;
        const bool bold = key.Style & fsBold;
        const bool italic = key.Style & fsItalic;
        const auto distance = [&](const TOfferedFace* face) {
            return face->Family != family ? 4 : (face->Italic != italic) * 2 + (face->Bold != bold);
        };
        std::vector<const TOfferedFace*> faces;
        for (const TOfferedFace& face : offered_) faces.push_back(&face);
        std::stable_sort(faces.begin(), faces.end(),
                         [&](const TOfferedFace* a, const TOfferedFace* b) { return distance(a) < distance(b); });
        return faces;
    }

    std::vector<TOfferedFace> offered_;
};

TEngine& Engine()
{
    static TEngine engine;
    return engine;
}

}  // namespace

std::shared_ptr<const TSizedFont> RasteriseFont(const TFontKey& key) { return Engine().Build(key); }

}  // namespace Graphics::FontEngine
