#pragma once
// Colours, fonts, brushes, pictures and the canvas that draws on them. Pixels are 32-bit
// 0x00BBGGRR values in rows; hot paths work a row at a time.
//
// Sections: colours (TColor, the named and system colours, ColorToRGB); TGraphicsObject, TFont and
// TBrush; TPixelBuffer; TGraphic (files and streams); TBitmap; TCanvas.
//
// Ownership: a bitmap keeps its canvas, a canvas its font and brush; the pointers they hand out
// live as long as they do. Assign and the setters that take a font, brush or picture copy it, so
// the caller keeps and frees what it passed.
//
// Threads: these objects are not tied to the UI thread; each is used by one thread at a time.
// Drawing text is safe on any thread: the font engine behind it shares its faces under a lock.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quorventa/Typinfo.hpp>

namespace Graphics {

using Classes::TRect;
using System::AnsiString;

// 0x00BBGGRR for plain colours; the top bit set names a system colour, its index in the low byte.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;

constexpr TColor SystemColor(std::uint8_t index) { return static_cast<TColor>(0x80000000u | index); }
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

// The RGB value (0x00BBGGRR) of a colour; a system colour is looked up in the classic table, and
// an index outside it raises EConvertError naming the colour.
PACKAGE std::uint32_t ColorToRGB(TColor color);
// "clRed" and the other names, both ways; false when there is no such name or value.
PACKAGE bool IdentToColor(const std::string& ident, std::int64_t& color);
PACKAGE bool ColorToIdent(std::int64_t color, std::string& ident);
PACKAGE const Typinfo::TTypeInfo* ColorTypeInfo();

// A font or brush: a persistent attribute set whose change its owner may observe.
class PACKAGE TGraphicsObject : public Classes::TPersistent {
    QV_DECLARE_CLASS();

public:
    ~TGraphicsObject() override;
    std::function<void(TGraphicsObject&)> OnChange;

protected:
    void Changed();
    // Stores an attribute and tells the observer.
    template <class T>
    void Change(T& attribute, const T& value)
    {
        attribute = value;
        Changed();
    }
};

enum TFontStyle : unsigned { fsBold = 1u << 0, fsItalic = 1u << 1, fsUnderline = 1u << 2, fsStrikeOut = 1u << 3 };
using TFontStyles = unsigned;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = std::uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1;

class PACKAGE TFont : public TGraphicsObject {
    QV_DECLARE_CLASS();

public:
    // Defaults: a sans face of 8 points (Height -11 at 96 pixels per inch), no style, clWindowText.
    TFont();
    ~TFont() override;
    void Assign(const Classes::TPersistent* source) override;

    static constexpr int PixelsPerInch = 96;
    // The largest character or cell height in pixels, and the largest size in points within it.
    static constexpr int MaxHeight = 1024;
    static constexpr int MaxSize = MaxHeight * 72 / PixelsPerInch;

    const AnsiString& GetName() const { return name_; }
    void SetName(const AnsiString& name);
    // Points; setting it sets Height to -round(size * PixelsPerInch / 72). A size outside
    // -MaxSize..MaxSize raises ERangeError naming it and changes nothing.
    int GetSize() const;
    void SetSize(int size);
    // Pixels; negative is the character height without internal leading, positive the cell height.
    // A height outside -MaxHeight..MaxHeight raises ERangeError naming it and changes nothing.
    int GetHeight() const { return height_; }
    void SetHeight(int height);
    TFontStyles GetStyle() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    TFontCharset GetCharset() const { return charset_; }
    void SetCharset(TFontCharset charset);
    TFontPitch GetPitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);
    // A font file (UTF-8 path) drawn in place of the family Name; empty for the family. Any file
    // the target's engine reads: on Linux what FreeType reads, bitmap fonts (BDF, PCF) drawn at
    // their own pixel size whatever the Height; on Win32 TrueType and OpenType, registered for this
    // process alone. Setting it raises EFOpenError for a file that cannot be read and
    // EInvalidGraphic for one that is no font. Not published: forms name families, not files.
    const std::string& GetFileName() const { return fileName_; }
    void SetFileName(const std::string& fileName);

    static const Typinfo::TPropList* OwnProperties();

private:
    AnsiString name_;
    int height_;
    TFontStyles style_ = 0;
    TColor color_;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    std::string fileName_;
};

enum TBrushStyle { bsSolid, bsClear };

class PACKAGE TBrush : public TGraphicsObject {
    QV_DECLARE_CLASS();

public:
    // Defaults: solid clWhite.
    TBrush();
    ~TBrush() override;
    void Assign(const Classes::TPersistent* source) override;
    TColor GetColor() const { return color_; }
    // Any TColor, system colours included; fills use its RGB value.
    void SetColor(TColor color);
    TBrushStyle GetStyle() const { return style_; }
    void SetStyle(TBrushStyle style);

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

// Rows of 0x00BBGGRR pixels that a canvas draws into; Stride counts pixels.
struct PACKAGE TPixelBuffer {
    std::uint32_t* Bits = nullptr;
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    std::uint32_t* Row(int y) const { return Bits + static_cast<std::ptrdiff_t>(y) * Stride; }
};

// The ink that TextOut draws at (0, 0) on a picture of TextExtent's size, a bit per pixel: pixel
// x of row y is bit x % 64 of word x / 64 of the row, set where it is ink.
struct PACKAGE TTextInk {
    int Width = 0;
    int Height = 0;
    int WordsPerRow = 0;
    std::vector<std::uint64_t> Bits;
    const std::uint64_t* Row(int y) const { return Bits.data() + static_cast<std::ptrdiff_t>(y) * WordsPerRow; }
    bool At(int x, int y) const { return (Row(y)[x >> 6] >> (x & 63) & 1u) != 0; }
};

class TCanvas;
namespace Detail {
struct TRasterImage;
}

enum TTransparentMode { tmAuto = 0, tmFixed = 1 };

// A picture that can be drawn on a canvas at its own size.
class PACKAGE TGraphic : public Classes::TPersistent {
    QV_DECLARE_CLASS();

public:
    ~TGraphic() override;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    bool GetEmpty() const { return GetWidth() == 0 || GetHeight() == 0; }
    bool GetTransparent() const { return transparent_; }
    virtual void SetTransparent(bool transparent);

    // Reads BMP or PNG, told apart by their signatures; a malformed file raises EInvalidGraphic
    // naming the file and what is wrong, and leaves the picture as it was. A file that cannot be
    // opened, is no regular file or holds more than MaxPictureFileBytes raises EFOpenError naming
    // it and the reason (Sysutils::OpenRegularFile).
    virtual void LoadFromFile(const std::string& fileName);
    // Writes PNG for a ".png" name (any case), else a 32-bit BMP; written aside, then renamed into
    // place, so that a failure leaves the old file whole.
    virtual void SaveToFile(const std::string& fileName) const;
    // Loading reads the stream to its end. Streams hold nothing at all for an empty picture, and
    // no data reads as an empty picture.
    virtual void LoadFromStream(std::istream& stream) = 0;
    virtual void SaveToStream(std::ostream& stream) const = 0;
    virtual void SaveToPngStream(std::ostream& stream) const = 0;

protected:
    friend class TCanvas;
    // Draws the picture with its top-left corner at (x, y), clipped to the target.
    virtual void Draw(TCanvas& canvas, int x, int y) const = 0;

private:
    bool transparent_ = false;
};

// Largest picture side and size in bytes (4 a pixel); a size beyond them raises EOutOfResources
// naming it. A long strip of LEDs needs the side far more than a square picture does.
constexpr int MaxBitmapSide = 1 << 24;
constexpr std::int64_t MaxBitmapBytes = std::int64_t{1} << 30;
constexpr std::int64_t MaxBitmapPixels = MaxBitmapBytes / 4;
// Whether a picture of that size can be had, and the limits in words for messages.
PACKAGE bool FitsBitmapLimits(std::int64_t width, std::int64_t height);
PACKAGE std::string BitmapLimitsText();
// The most a picture file is read to: what the formats need for the largest picture, a PNG of
// 16-bit RGBA stored without compression taking the most (8 bytes a pixel, a filter byte a row,
// the stream's and the chunks' own bytes), with room for the headers.
constexpr std::uint64_t MaxPictureFileBytes = 10 * static_cast<std::uint64_t>(MaxBitmapPixels) + (1u << 16);

// While one lives on a thread, every picture that thread sizes or decodes has its pixels counted,
// 4 bytes each, at every allocation; the allocation that would pass the total raises
// EOutOfResources saying so, before any memory is taken. A picture that lets its pixels go, or is
// destroyed, gives them back to the budgets that counted them and still live. Budgets nest, each
// counting what is taken inside it. Reading a form holds one (Streaming.hpp).
class PACKAGE TPixelBudget {
public:
    explicit TPixelBudget(std::uint64_t bytes);
    ~TPixelBudget();
    TPixelBudget(const TPixelBudget&) = delete;
    TPixelBudget& operator=(const TPixelBudget&) = delete;

    // Bytes allowed in all, and those counted and not given back yet. A total below what is
    // taken refuses every allocation until enough is given back.
    std::uint64_t GetTotal() const { return total_; }
    void SetTotal(std::uint64_t bytes) { total_ = bytes; }
    std::uint64_t GetTaken() const { return taken_; }

    // Counts width x height pixels against every budget of this thread; the picture allocator's.
    QV_INTERNAL static void Charge(std::int64_t width, std::int64_t height);
    // What a picture keeps with its pixels to give them back: the innermost budget's mark when
    // they were counted, 0 when none was.
    QV_INTERNAL static std::uint64_t InnermostMark();
    QV_INTERNAL static void GiveBack(std::uint64_t mark, std::uint64_t bytes);

private:
    // Budgets are marked in the order they are made, so those that counted an allocation are the
    // ones still alive whose mark is no later than the innermost one it was counted by.
    std::uint64_t mark_;
    std::uint64_t total_;
    std::uint64_t taken_ = 0;
    TPixelBudget* outer_;
};

class PACKAGE TBitmap : public TGraphic {
    QV_DECLARE_CLASS();

public:
    // Empty (0 x 0), not transparent, tmAuto.
    TBitmap();
    ~TBitmap() override;
    // Copies pixels and the transparency settings; a null source raises EConvertError.
    void Assign(const Classes::TPersistent* source) override;

    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    // Keeps the object and the pixels that stay inside; new pixels read white. 0 makes it empty.
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetSize(int width, int height);
    // For a caller that draws every pixel afterwards: the size changes and the pixels are left as
    // they come, neither kept in place nor filled. Storage that is too small is let go before the
    // new one is taken, so a large picture is never held twice; a size SetSize refuses is refused
    // alike and changes nothing, and memory that cannot be had leaves the bitmap empty.
    void SetSizeDiscardingPixels(int width, int height);

    // Exchanges the size and pixels with another picture, without a copy; the settings stay.
    void SwapPixels(TBitmap& other) noexcept;

    TTransparentMode GetTransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode mode);
    // tmAuto: the colour of the bottom-left pixel (clNone for an empty picture); tmFixed: as set.
    // With Transparent on, the pixels of that colour are not drawn, nor are the clear pixels: those
    // to which the PNG it was read from gave an alpha below one half. Clear pixels stay clear until
    // the picture is read anew, resized, or assigned from one without them.
    TColor GetTransparentColor() const;
    void SetTransparentColor(TColor color);

    // The colour that a PNG's transparent and half-transparent pixels are blended onto when the
    // picture is loaded, as a viewer shows them on that background, and none is clear; clNone, the
    // default, drops the alpha channel but for the clear pixels. A setting for loading only:
    // Assign does not copy it.
    TColor GetAlphaBackground() const { return alphaBackground_; }
    void SetAlphaBackground(TColor color);

    TCanvas* GetCanvas();
    TPixelBuffer Pixels();
    const std::uint32_t* ScanLine(int y) const;
    std::uint32_t* ScanLine(int y);

    void LoadFromStream(std::istream& stream) override;
    void SaveToStream(std::ostream& stream) const override;  // 32-bit BMP
    void LoadFromPngStream(std::istream& stream);
    void SaveToPngStream(std::ostream& stream) const override;
    // 24 or 32; any other depth raises EInvalidGraphic naming it.
    void SaveToBmpStream(std::ostream& stream, int bitsPerPixel) const;

protected:
    void Draw(TCanvas& canvas, int x, int y) const override;

private:
    void Resize(int width, int height);
    void TakePixels(Detail::TRasterImage&& image);
    // pixels were just allocated; the bitmap takes them and pixels gets the old ones, given back.
    void SwapInNewPixels(std::vector<std::uint32_t>& pixels);
    void ReleasePixels();
    std::optional<std::uint32_t> PngBackground() const;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    // What the pixel budgets counted for pixels_, and the mark to give it back with.
    std::uint64_t budgetedBytes_ = 0;
    std::uint64_t budgetMark_ = 0;
    // One flag a pixel, or empty when no pixel is clear.
    std::vector<bool> clear_;
    TTransparentMode transparentMode_ = tmAuto;
    TColor transparentColor_ = clNone;
    TColor alphaBackground_ = clNone;
    std::unique_ptr<TCanvas> canvas_;
};

// Draws into a pixel buffer given by its target; everything is clipped to the target.
class PACKAGE TCanvas : public Classes::TPersistent {
    QV_DECLARE_CLASS();

public:
    // A default TFont and TBrush.
    TCanvas();
    ~TCanvas() override;

    TFont* GetFont() { return font_.get(); }
    TBrush* GetBrush() { return brush_.get(); }
    // Copy the attributes into the canvas's own font and brush.
    void SetFont(const TFont* font) { font_->Assign(font); }
    void SetBrush(const TBrush* brush) { brush_->Assign(brush); }

    // The whole target, (0, 0, width, height).
    TRect GetClipRect();

    void FillRect(const TRect& rect);
    // The picture at its own size with its top-left corner at (x, y), honouring its transparency.
    void Draw(int x, int y, const TGraphic* graphic);
    // dest and source have equal sizes; only pixels inside both the source canvas and this
    // canvas are copied, the rest of dest stays as it was.
    void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);

    // Ink in the font's colour; everything else stays as it was.
    void TextOut(int x, int y, const AnsiString& text);
    int TextWidth(const AnsiString& text);
    int TextHeight(const AnsiString& text);
    Classes::TPoint TextExtent(const AnsiString& text);
    // Needs no target: the ink alone, for callers that read it rather than show it.
    TTextInk TextInk(const AnsiString& text);

    // 0x00BBGGRR; outside the target reads clNone and writes nothing.
    TColor GetPixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    // The pixels this canvas draws into; empty when it has no target.
    virtual TPixelBuffer Target() = 0;

protected:
    // Called after drawing changed the pixels of area (already clipped); window canvases pass it on.
    virtual void Changed(const TRect& area);
    // CopyRect's pixels, from's from (x, y) on, for area (cut to the source, not yet to the
    // target): a canvas that copies and shows them itself, without its target, returns true.
    virtual bool CopyShown(const TRect& area, const TPixelBuffer& from, int x, int y);

private:
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TBrush> brush_;
};

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Graphics
