#pragma once

#include "vcl/Classes.h"
#include "vcl/Types.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Red in the lowest byte, green, blue; a set top bit names a system colour.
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
// System colours: the desktop's colours for each part of a window, which
// the user's colour scheme sets. The number is the classic desktop's.
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;

// A system colour resolves to its value in the running desktop's palette,
// read at each call so that it follows a change of theme; a system colour
// the layer does not name is black, and every other colour stays as it is.
TColor ColorToRGB(TColor color);
// The platform's half of ColorToRGB: the desktop palette's value of one of
// the named system colours, `classic` when no desktop runs.
TColor DesktopSystemColor(TColor color, TColor classic);
// Test seam: system colours take the classic desktop's values, which the
// pixel-exact tests were written against (false follows the desktop again).
void SetClassicSystemColors(bool classic);
constexpr int GetRValue(TColor color)
{
  return color & 0xFF;
}
constexpr int GetGValue(TColor color)
{
  return (color >> 8) & 0xFF;
}
constexpr int GetBValue(TColor color)
{
  return (color >> 16) & 0xFF;
}
constexpr TColor RGB(int r, int g, int b)
{
  return r | (g << 8) | (b << 16);
}
// Accepts a colour name (clWhite) or a number; raises EConvertError otherwise.
TColor StringToColor(std::string_view text);
// The name of a named colour, into `ident`; false for any other colour.
bool ColorToIdent(TColor color, std::string& ident);

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
using TFontCharset = int;

constexpr int ScreenPixelsPerInch = 96;

class TFont : public TPersistent {
  VCL_CLASS(TFont)
public:
  TFont();

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  // Points; Height is the character height in pixels, negative as stored.
  int Size() const;
  void SetSize(int points);
  int Height() const { return height_; }
  void SetHeight(int height);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset charset);

  void Assign(TPersistent* source) override;
  TNotifyEvent OnChange;

private:
  void Changed();
  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  TFontStyles style_;
  TColor color_ = clWindowText;
  TFontCharset charset_ = 1;
};

// Reads the system's font configuration, which the first text measured or
// drawn needs, once per process: a call while another thread reads it waits
// for that read. The application calls it before its first text; a worker
// may have read it ahead.
void LoadFontConfiguration();

VCL_EXCEPTION(EInvalidGraphic, Exception);

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle { bsSolid, bsClear };

class TPen : public TPersistent {
  VCL_CLASS(TPen)
public:
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
};

class TBrush : public TPersistent {
  VCL_CLASS(TBrush)
public:
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

class TBitmap;
class TGraphic;
class TCanvas;
using HDC = TCanvas*;
using HPALETTE = std::uintptr_t;

// Draws on a 32-bit pixel surface (a bitmap, or a part of a control's back
// buffer seen from an origin and clipped to a rectangle).
class TCanvas : public TPersistent {
  VCL_CLASS(TCanvas)
public:
  explicit TCanvas(TBitmap* target = nullptr);
  ~TCanvas() override;

  TPen* Pen() const { return pen_.get(); }
  TBrush* Brush() const { return brush_.get(); }
  TFont* Font() const { return font_.get(); }
  HDC Handle() { return this; }

  // Frames with the pen and fills with the brush, right and bottom exclusive.
  void Rectangle(int x1, int y1, int x2, int y2);
  void FillRect(const TRect& rect);
  // Copies pixels (all four bytes) between canvases; equal sizes copy
  // exactly, others stretch.
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);
  void Draw(int x, int y, TGraphic* graphic);
  void StretchDraw(const TRect& rect, TGraphic* graphic);
  void TextOut(int x, int y, const std::string& text);
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  // The surface: `target`'s pixels seen from `origin`, writes clipped to
  // `clip` (in target coordinates).
  void SetTarget(TBitmap* target, TPoint origin, const TRect& clip);
  TBitmap* Target() const { return target_; }
  TPoint Origin() const { return origin_; }
  const TRect& Clip() const { return clip_; }

private:
  void CopyRows(const TRect& dest, const TCanvas& source, const TRect& sourceRect);

  TBitmap* target_;
  TPoint origin_;
  TRect clip_;
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TFont> font_;
};

// An image: bitmaps, JPEG images, icons, metafiles.
class TGraphic : public TPersistent {
  VCL_CLASS(TGraphic)
public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  bool Empty() const { return Width() <= 0 || Height() <= 0; }
  virtual bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool value);
  virtual HPALETTE Palette() const { return 0; }
  bool PaletteModified() const { return palette_modified_; }
  void SetPaletteModified(bool value) { palette_modified_ = value; }
  // Draws the image stretched into `rect` of the canvas.
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
  // Reads the graphic from its stored form (a definition's picture data).
  virtual void LoadFromData(std::span<const std::uint8_t> data) = 0;
  // The stored form; raises EInvalidGraphic for a graphic that has none.
  virtual std::vector<std::uint8_t> SaveToData() const;
  virtual std::unique_ptr<TGraphic> Clone() const = 0;

  TNotifyEvent OnChange;

protected:
  void Changed();

private:
  bool transparent_ = false;
  bool palette_modified_ = false;
};

enum TPixelFormat { pfDevice, pf24bit, pf32bit };

// A 32-bit bitmap: rows top to bottom, each pixel blue, green, red and a
// fourth byte, written directly through ScanLine.
class TBitmap : public TGraphic {
  VCL_CLASS(TBitmap)
public:
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap() override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int value) { SetSize(value, height_); }
  void SetHeight(int value) { SetSize(width_, value); }
  // Keeps the pixels that stay inside; new ones are black with a zero
  // fourth byte.
  void SetSize(int width, int height);
  TPixelFormat PixelFormat() const { return pf32bit; }
  void SetPixelFormat(TPixelFormat) {}
  std::uint8_t* ScanLine(int row);
  const std::uint8_t* ScanLine(int row) const;
  // The distance between the starts of two rows.
  int BytesPerLine() const { return bytes_per_line_; }
  TCanvas* Canvas();
  // Takes over pixels in the bitmap's own layout.
  void Adopt(int width, int height, std::vector<std::uint8_t> pixels);
  // Shows pixels the bitmap does not own, rows `bytesPerLine` apart, until
  // the next Adopt or SetSize; canvases set on it afterwards write only
  // inside `writable`.
  void View(std::uint8_t* pixels, int width, int height, int bytesPerLine, const TRect& writable);
  // Where canvases may write: the whole bitmap unless a view narrows it.
  const TRect& Writable() const { return writable_; }

  void Draw(TCanvas& canvas, const TRect& rect) override;
  void LoadFromData(std::span<const std::uint8_t> data) override;
  std::unique_ptr<TGraphic> Clone() const override;
  void Assign(TPersistent* source) override;

private:
  // The pixels in the bitmap's own layout, copied from a view if need be.
  std::vector<std::uint8_t> OwnLayout() const;

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::uint8_t* first_row_ = nullptr;
  int bytes_per_line_ = 0;
  TRect writable_;
  std::unique_ptr<TCanvas> canvas_;
};

// Icons and metafiles are always drawn with their own transparency.
class TIcon : public TGraphic {
  VCL_CLASS(TIcon)
public:
  int Width() const override { return image_.Width(); }
  int Height() const override { return image_.Height(); }
  bool Transparent() const override { return true; }
  void Draw(TCanvas& canvas, const TRect& rect) override { image_.Draw(canvas, rect); }
  void LoadFromData(std::span<const std::uint8_t> data) override;
  std::unique_ptr<TGraphic> Clone() const override;

private:
  TBitmap image_;
};

class TMetafile : public TGraphic {
  VCL_CLASS(TMetafile)
public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetSize(int width, int height);
  bool Transparent() const override { return true; }
  void Draw(TCanvas&, const TRect&) override {}
  void LoadFromData(std::span<const std::uint8_t> data) override;
  std::unique_ptr<TGraphic> Clone() const override;

private:
  int width_ = 0;
  int height_ = 0;
};

// Holds one graphic and tells when it changes.
class TPicture : public TPersistent {
  VCL_CLASS(TPicture)
public:
  TPicture();
  ~TPicture() override;

  TGraphic* Graphic() const { return graphic_.get(); }
  void SetGraphic(std::unique_ptr<TGraphic> graphic);
  TBitmap* Bitmap();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }
  // Copies the other picture's graphic.
  void Assign(TPersistent* source) override;
  // Reads the stored form: the graphic's class name (length-prefixed), then
  // its data.
  void LoadFromData(std::span<const std::uint8_t> data);
  // The stored form of the picture's graphic, which it must have.
  std::vector<std::uint8_t> SaveToData() const;

  TNotifyEvent OnChange;

private:
  void GraphicChanged(TObject* sender);
  void Changed();
  std::unique_ptr<TGraphic> graphic_;
};
