#include <memory>
#include <string>

#include <fontconfig/fontconfig.h>

#include "FontEngineFreeTypeInternal.hpp"

namespace Graphics::FontEngine {

namespace {

void CheckFontconfig(bool ok, const char* call, const std::string& subject)
{
    if (!ok) throw Sysutils::EFontError(std::string(call) + " failed for " + subject);
}

struct TConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct TPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternDeleter>;

class TEngine {
public:
    TEngine()
    {
        config_.reset(FcInitLoadConfigAndFonts());
        CheckFontconfig(config_ != nullptr, "FcInitLoadConfigAndFonts", "the font engine");
    }

    std::shared_ptr<const TSizedFont> Build(const TFontKey& key) { return faces_.Build(key, Match(key)); }

private:
    // The face fontconfig chose for a request.
    TFaceMatch Match(const TFontKey& key)
    {
        const std::string subject = "font " + Sysutils::Quoted(key.Name);
        TPattern pattern(FcPatternCreate());
        CheckFontconfig(pattern != nullptr, "FcPatternCreate", subject);
        const bool bold = key.Style & fsBold;
        const bool italic = key.Style & fsItalic;
        bool ok = key.Name.empty() ||
                  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(key.Name.c_str()));
        ok = ok && FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        ok = ok && FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        ok = ok && FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
        CheckFontconfig(ok, "FcPatternAdd", subject);
        CheckFontconfig(FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern), "FcConfigSubstitute",
                        subject);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        const TPattern found(FcFontMatch(config_.get(), pattern.get(), &result));
        CheckFontconfig(found != nullptr, "FcFontMatch", subject);
        FcChar8* file = nullptr;
        int index = 0;
        CheckFontconfig(FcPatternGetString(found.get(), FC_FILE, 0, &file) == FcResultMatch, "FcPatternGetString",
                        subject);
        FcPatternGetInteger(found.get(), FC_INDEX, 0, &index);
        return {reinterpret_cast<const char*>(file), index};
    }

    TFreeTypeFaces faces_;
    std::unique_ptr<FcConfig, TConfigDeleter> config_;
};

TEngine& Engine()
{
    static TEngine engine;
    return engine;
}

}  // namespace

std::shared_ptr<const TSizedFont> RasteriseFont(const TFontKey& key) { return Engine().Build(key); }

}  // namespace Graphics::FontEngine
