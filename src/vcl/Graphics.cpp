/*
 * Implements in-memory drawing: fonts that report changes, a canvas that writes to 32-bit pixel
 * rows, the graphics that can be drawn on it, and a picture holder that stores and reloads a
 * graphic by class name. A canvas owns no pixels; it writes into a bitmap through an origin and a
 * clip rectangle that is cut to the bitmap's writable area when the target is set. Because that
 * clip is not recomputed on each call, a bitmap that changes its size or storage must set its
 * canvas's target again. Drawing a graphic goes from the canvas to the graphic's own Draw, which
 * for bitmaps comes back as a pixel copy. Change notices travel upwards, from graphic to picture
 * to the picture's listener.
 */
#include "vcl/Graphics.h"

#include "vcl/Jpeg.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>

TFont::TFont() = default;

// Like the other setters here, notifies only when the value really differs, so setting the same
// value again does not reach the listener.
void TFont::SetName(const std::string& name)
{
  if (name != name_) {
    name_ = name;
    Changed();
  }
}

// Rounds as the library's MulDiv does, half away from zero: -13 pixels are
// 10 points.
int TFont::Size() const
{
  // Adding half the divisor before the integer division does the rounding: a height of -11 gives
  // (792 + 48) / 96 = 8 points. The sign of the result is the opposite of the stored height's, so
  // a positive height reads back as a negative size.
  const int points = (std::abs(height_) * 72 + ScreenPixelsPerInch / 2) / ScreenPixelsPerInch;
  return height_ < 0 ? points : -points;
}

void TFont::SetSize(int points)
{
  // The 36 is half of 72 and rounds to the nearest pixel: 8 points give -(768 + 36) / 72 = -11,
  // which Size turns back into 8.
  SetHeight(-(points * ScreenPixelsPerInch + 36) / 72);
}

void TFont::SetHeight(int height)
{
  if (height != height_) {
    height_ = height;
    Changed();
  }
}

void TFont::SetStyle(TFontStyles style)
{
  if (!(style == style_)) {
    style_ = style;
    Changed();
  }
}

void TFont::SetColor(TColor color)
{
  if (color != color_) {
    color_ = color;
    Changed();
  }
}

void TFont::SetCharset(TFontCharset charset)
{
  if (charset != charset_) {
    charset_ = charset;
    Changed();
  }
}

void TFont::Assign(TPersistent* source)
{
  auto* font = dynamic_cast<TFont*>(source);
  if (font == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // The fields are copied directly rather than through the setters, so the listener hears once for
  // the whole font instead of once per property. That one notice comes even if nothing differed.
  // The listener itself is not copied.
  name_ = font->name_;
  height_ = font->height_;
  style_ = font->style_;
  color_ = font->color_;
  charset_ = font->charset_;
  Changed();
}

void TFont::Changed()
{
  if (OnChange)
    OnChange(this);
}

namespace {

template <typename T>
std::unique_ptr<TGraphic> MakeGraphic()
{
  return std::make_unique<T>();
}

// The graphic classes a stored picture may name.
const std::map<std::string, std::unique_ptr<TGraphic> (*)()>& GraphicClasses()
{
  // The keys are upper case because TPicture::LoadFromData folds the stored name before looking it
  // up; a key in mixed case would never match.
  static const std::map<std::string, std::unique_ptr<TGraphic> (*)()> classes = {
      {"TBITMAP", MakeGraphic<TBitmap>},
      {"TICON", MakeGraphic<TIcon>},
      {"TMETAFILE", MakeGraphic<TMetafile>},
      {"TJPEGIMAGE", MakeGraphic<TJPEGImage>},
  };
  return classes;
}

// Rectangles that do not meet give an empty result rather than a negative one: spans 0 to 10 and
// 20 to 30 give left 20 and right 10, and right is then raised to 20. Callers can thus test for a
// width or height of zero.
TRect Intersect(const TRect& a, const TRect& b)
{
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  if (r.Right < r.Left)
    r.Right = r.Left;
  if (r.Bottom < r.Top)
    r.Bottom = r.Top;
  return r;
}

// Writes the bitmap's byte order of blue, green, red. System colours are resolved first, since
// their low bits are an index and not a colour. The fourth byte becomes zero, so fills and plotted
// pixels clear whatever a copy had left there.
void StorePixel(std::uint8_t* pixel, TColor color)
{
  const TColor rgb = ColorToRGB(color);
  pixel[0] = static_cast<std::uint8_t>(GetBValue(rgb));
  pixel[1] = static_cast<std::uint8_t>(GetGValue(rgb));
  pixel[2] = static_cast<std::uint8_t>(GetRValue(rgb));
  pixel[3] = 0;
}

// Cosmetic dashes of the classic desktop: 18 pixels on, 6 off.
bool DashOn(TPenStyle style, int step)
{
  // Each modulus is the length of one full pattern. Dash-dot is 18 on, 6 off, 3 on, 6 off, which
  // makes 33; the second dot adds 3 on and 6 off for 42.
  switch (style) {
  case psDash: return step % 24 < 18;
  case psDot: return step % 6 < 3;
  case psDashDot: return step % 33 < 18 || (step % 33 >= 24 && step % 33 < 27);
  case psDashDotDot:
    return step % 42 < 18 || (step % 42 >= 24 && step % 42 < 27) || (step % 42 >= 33 && step % 42 < 36);
  case psClear: return false;
  case psSolid: return true;
  }
  return true;
}

}

TCanvas::TCanvas(TBitmap* target)
    : target_(nullptr),
      pen_(std::make_unique<TPen>()),
      brush_(std::make_unique<TBrush>()),
      font_(std::make_unique<TFont>())
{
  if (target != nullptr)
    SetTarget(target, Point(0, 0), Rect(0, 0, target->Width(), target->Height()));
}

TCanvas::~TCanvas() = default;

void TCanvas::SetTarget(TBitmap* target, TPoint origin, const TRect& clip)
{
  target_ = target;
  origin_ = origin;
  // The writable area lies inside the bitmap, so every position within clip_ is a valid row and
  // column. The drawing methods index pixels on the strength of this and make no further check
  // against the bitmap's size.
  clip_ = target != nullptr ? Intersect(clip, target->Writable()) : TRect{};
}

TColor TCanvas::Pixel(int x, int y) const
{
  const int tx = x + origin_.X;
  const int ty = y + origin_.Y;
  // Reads are bounded by the bitmap and not by the clip, so pixels that this canvas may not write
  // can still be read.
  if (target_ == nullptr || tx < 0 || ty < 0 || tx >= target_->Width() || ty >= target_->Height())
    return clNone;
  const std::uint8_t* p = target_->ScanLine(ty) + 4 * tx;
  return RGB(p[2], p[1], p[0]);
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
  const int tx = x + origin_.X;
  const int ty = y + origin_.Y;
  if (target_ != nullptr && tx >= clip_.Left && tx < clip_.Right && ty >= clip_.Top && ty < clip_.Bottom)
    StorePixel(target_->ScanLine(ty) + 4 * tx, color);
}

void TCanvas::FillRect(const TRect& rect)
{
  if (brush_->Style == bsClear || target_ == nullptr)
    return;
  const TRect area = Intersect(
      Rect(rect.Left + origin_.X, rect.Top + origin_.Y, rect.Right + origin_.X, rect.Bottom + origin_.Y), clip_);
  if (area.Width() <= 0 || area.Height() <= 0)
    return;
  std::uint8_t pixel[4];
  StorePixel(pixel, brush_->Color);
  // One row is built and then copied to each line, so the colour is resolved once per fill and not
  // once per pixel.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(area.Width()) * 4);
  for (std::size_t x = 0; x < row.size(); x += 4)
    std::memcpy(&row[x], pixel, 4);
  for (int y = area.Top; y < area.Bottom; ++y)
    std::memcpy(target_->ScanLine(y) + 4 * area.Left, row.data(), row.size());
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
  // The interior is inset by one pixel on each side, leaving the frame to the pen.
  FillRect(Rect(x1 + 1, y1 + 1, x2 - 1, y2 - 1));
  if (pen_->Style == psClear)
    return;
  // The outline runs clockwise from the top-left corner, the dash pattern
  // continuing around the corners.
  int step = 0;
  const auto plot = [&](int x, int y) {
    if (DashOn(pen_->Style, step++))
      SetPixel(x, y, pen_->Color);
  };
  // Each side stops one pixel before its end and leaves that corner to the next side, so corners
  // are plotted once and the dash count stays in step. For (0, 0, 4, 3) the sides plot 3, 2, 3 and
  // 2 pixels, the 10 pixels of the frame.
  for (int x = x1; x < x2 - 1; ++x)
    plot(x, y1);
  for (int y = y1; y < y2 - 1; ++y)
    plot(x2 - 1, y);
  for (int x = x2 - 1; x > x1; --x)
    plot(x, y2 - 1);
  for (int y = y2 - 1; y > y1; --y)
    plot(x1, y);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect)
{
  if (target_ == nullptr || source == nullptr || source->target_ == nullptr || dest.Width() <= 0 ||
      dest.Height() <= 0 || sourceRect.Width() <= 0 || sourceRect.Height() <= 0)
    return;
  // The fast path copies rows with memcpy, which does not allow overlap, so a copy within one
  // bitmap takes the slower path even when the sizes match.
  if (dest.Width() == sourceRect.Width() && dest.Height() == sourceRect.Height() && source->target_ != target_) {
    CopyRows(dest, *source, sourceRect);
    return;
  }
  // Gathered first, so that a canvas may copy within its own surface.
  const int width = dest.Width();
  const int height = dest.Height();
  std::vector<std::uint8_t> block(static_cast<std::size_t>(width) * height * 4);
  // Marks the destination pixels whose source position lies inside the source bitmap. The others
  // are left as they were on the target instead of being painted black.
  std::vector<bool> present(static_cast<std::size_t>(width) * height);
  const TBitmap& from = *source->target_;
  for (int dy = 0; dy < height; ++dy) {
    // Picks one source row for each destination row, without blending: 2 rows stretched to 4 are
    // read as 0, 0, 1, 1. Columns work the same way.
    const int sy = source->origin_.Y + sourceRect.Top + dy * sourceRect.Height() / height;
    if (sy < 0 || sy >= from.Height())
      continue;
    const std::uint8_t* row = from.ScanLine(sy);
    for (int dx = 0; dx < width; ++dx) {
      const int sx = source->origin_.X + sourceRect.Left + dx * sourceRect.Width() / width;
      if (sx < 0 || sx >= from.Width())
        continue;
      const std::size_t at = static_cast<std::size_t>(dy) * width + dx;
      std::memcpy(&block[at * 4], row + 4 * sx, 4);
      present[at] = true;
    }
  }
  for (int dy = 0; dy < height; ++dy) {
    const int ty = dest.Top + dy + origin_.Y;
    if (ty < clip_.Top || ty >= clip_.Bottom)
      continue;
    std::uint8_t* row = target_->ScanLine(ty);
    for (int dx = 0; dx < width; ++dx) {
      const int tx = dest.Left + dx + origin_.X;
      const std::size_t at = static_cast<std::size_t>(dy) * width + dx;
      if (tx >= clip_.Left && tx < clip_.Right && present[at])
        std::memcpy(row + 4 * tx, &block[at * 4], 4);
    }
  }
}

// An unscaled copy between two surfaces: whole row spans at a time.
void TCanvas::CopyRows(const TRect& dest, const TCanvas& source, const TRect& sourceRect)
{
  const TBitmap& from = *source.target_;
  // The offsets lead from a target position to its source position. With both origins at zero, a
  // destination left of 10 and a source left of 3 give dx = -7, so target column 10 reads source
  // column 3.
  const int dx = sourceRect.Left + source.origin_.X - (dest.Left + origin_.X);
  const int dy = sourceRect.Top + source.origin_.Y - (dest.Top + origin_.Y);
  TRect area = Intersect(
      Rect(dest.Left + origin_.X, dest.Top + origin_.Y, dest.Right + origin_.X, dest.Bottom + origin_.Y), clip_);
  // The source bitmap's bounds, moved into target coordinates. With dx = -7 the first column that
  // has a source is 7. After this cut, both rows of each memcpy lie within their bitmaps.
  area = Intersect(area, Rect(-dx, -dy, from.Width() - dx, from.Height() - dy));
  if (area.Width() <= 0 || area.Height() <= 0)
    return;
  for (int y = area.Top; y < area.Bottom; ++y)
    std::memcpy(target_->ScanLine(y) + 4 * area.Left, from.ScanLine(y + dy) + 4 * (area.Left + dx),
        static_cast<std::size_t>(area.Width()) * 4);
}

void TCanvas::Draw(int x, int y, TGraphic* graphic)
{
  if (graphic != nullptr)
    StretchDraw(Bounds(x, y, graphic->Width(), graphic->Height()), graphic);
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic)
{
  if (graphic != nullptr && !graphic->Empty())
    graphic->Draw(*this, rect);
}

void TGraphic::SetTransparent(bool value)
{
  if (value != transparent_) {
    transparent_ = value;
    Changed();
  }
}

// Only a graphic that keeps what it was read from can give it back: pixels
// changed in place have no stored form to compare with.
std::vector<std::uint8_t> TGraphic::SaveToData() const
{
  throw EInvalidGraphic("A " + std::string(ClassName()) + " picture cannot be stored");
}

void TGraphic::Changed()
{
  if (OnChange)
    OnChange(this);
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height)
{
  SetSize(width, height);
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height)
{
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == width_ && height == height_)
    return;
  // The new buffer starts zeroed, which makes added pixels black. The old rows are copied before
  // Adopt, which discards them, and through ScanLine, so that the row spacing of a view is
  // respected.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  const int keepWidth = std::min(width, width_);
  for (int y = 0; y < std::min(height, height_); ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * width * 4], ScanLine(y), static_cast<std::size_t>(keepWidth) * 4);
  Adopt(width, height, std::move(pixels));
}

// The buffer must hold width * height * 4 bytes, which is not checked here. The first-row pointer
// is taken after the move, and the writable area is set before the canvas is retargeted because
// SetTarget clips against it. Canvas pointers handed out earlier therefore stay usable after a
// resize.
void TBitmap::Adopt(int width, int height, std::vector<std::uint8_t> pixels)
{
  width_ = width;
  height_ = height;
  pixels_ = std::move(pixels);
  first_row_ = pixels_.data();
  bytes_per_line_ = width * 4;
  writable_ = Rect(0, 0, width, height);
  if (canvas_)
    canvas_->SetTarget(this, Point(0, 0), Rect(0, 0, width_, height_));
  Changed();
}

// The caller keeps ownership of the pixels and must keep them alive while the view is in use.
// Unlike Adopt, this sends no change notice.
void TBitmap::View(std::uint8_t* pixels, int width, int height, int bytesPerLine, const TRect& writable)
{
  pixels_.clear();
  width_ = width;
  height_ = height;
  first_row_ = pixels;
  bytes_per_line_ = bytesPerLine;
  writable_ = Intersect(writable, Rect(0, 0, width, height));
  if (canvas_)
    canvas_->SetTarget(this, Point(0, 0), writable_);
}

std::uint8_t* TBitmap::ScanLine(int row)
{
  if (row < 0 || row >= height_)
    throw EInvalidOperation("Scan line index out of range");
  return first_row_ + static_cast<std::ptrdiff_t>(row) * bytes_per_line_;
}

std::vector<std::uint8_t> TBitmap::OwnLayout() const
{
  // Pixels the bitmap owns are already packed without gaps; a view may have wider row spacing and
  // is packed row by row.
  if (first_row_ == pixels_.data())
    return pixels_;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_ * 4);
  for (int y = 0; y < height_; ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * width_ * 4], ScanLine(y), static_cast<std::size_t>(width_) * 4);
  return pixels;
}

const std::uint8_t* TBitmap::ScanLine(int row) const
{
  return const_cast<TBitmap*>(this)->ScanLine(row);
}

TCanvas* TBitmap::Canvas()
{
  // Created on first use and owned by the bitmap, so callers must not delete it or keep it longer
  // than the bitmap.
  if (!canvas_)
    canvas_ = std::make_unique<TCanvas>(this);
  return canvas_.get();
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect)
{
  if (Empty())
    return;
  // A temporary canvas lets CopyRect do the clipping and stretching. Drawing a bitmap onto its own
  // canvas also works, since CopyRect recognises the shared target and gathers the pixels first.
  TCanvas source(this);
  canvas.CopyRect(rect, &source, Rect(0, 0, width_, height_));
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
  auto copy = std::make_unique<TBitmap>();
  // A copy of a view gets pixels of its own and so does not depend on the viewed memory.
  copy->Adopt(width_, height_, OwnLayout());
  copy->SetTransparent(Transparent());
  return copy;
}

void TBitmap::Assign(TPersistent* source)
{
  auto* bitmap = dynamic_cast<TBitmap*>(source);
  if (bitmap == nullptr) {
    TGraphic::Assign(source);
    return;
  }
  // OwnLayout returns a separate buffer before Adopt replaces anything, so a bitmap can be
  // assigned to itself.
  Adopt(bitmap->width_, bitmap->height_, bitmap->OwnLayout());
}

std::unique_ptr<TGraphic> TIcon::Clone() const
{
  auto copy = std::make_unique<TIcon>();
  // The cast is needed only because Assign takes a non-const pointer; TBitmap::Assign does not
  // alter its source.
  copy->image_.Assign(const_cast<TBitmap*>(&image_));
  return copy;
}

void TMetafile::SetSize(int width, int height)
{
  width_ = width;
  height_ = height;
  Changed();
}

void TMetafile::LoadFromData(std::span<const std::uint8_t>)
{
  // The class is registered for stored pictures, so a picture naming it passes the lookup and
  // fails here instead.
  throw EInvalidGraphic("Metafiles cannot be read");
}

std::unique_ptr<TGraphic> TMetafile::Clone() const
{
  auto copy = std::make_unique<TMetafile>();
  copy->SetSize(width_, height_);
  return copy;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
  // The previous graphic is destroyed here, so pointers obtained earlier from Graphic or Bitmap
  // become invalid. The new graphic's OnChange is taken over by the picture, replacing any handler
  // set before.
  graphic_ = std::move(graphic);
  if (graphic_)
    graphic_->OnChange = TNotifyEvent(this, &TPicture::GraphicChanged);
  Changed();
}

TBitmap* TPicture::Bitmap()
{
  auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get());
  if (bitmap == nullptr) {
    // A picture that is empty or holds another kind of graphic gets a new bitmap of size zero.
    // Merely asking for the bitmap can therefore discard an icon or JPEG image and notify the
    // listener.
    SetGraphic(std::make_unique<TBitmap>());
    bitmap = static_cast<TBitmap*>(graphic_.get());
  }
  return bitmap;
}

void TPicture::Assign(TPersistent* source)
{
  if (source == nullptr) {
    SetGraphic(nullptr);
    return;
  }
  if (auto* picture = dynamic_cast<TPicture*>(source)) {
    // The clone is complete before the old graphic is released, which keeps assigning a picture to
    // itself valid.
    SetGraphic(picture->graphic_ ? picture->graphic_->Clone() : nullptr);
    return;
  }
  if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
    SetGraphic(graphic->Clone());
    return;
  }
  TPersistent::Assign(source);
}

void TPicture::LoadFromData(std::span<const std::uint8_t> data)
{
  // The first byte is the length of the name, so "TBitmap" needs at least 1 + 7 = 8 bytes. The
  // graphic's own data may still be empty and is left for its LoadFromData to judge.
  if (data.empty() || data[0] + 1u > data.size())
    throw EInvalidGraphic("Picture data is too short");
  const std::string className(reinterpret_cast<const char*>(data.data() + 1), data[0]);
  const auto found = GraphicClasses().find(UpperCase(className));
  if (found == GraphicClasses().end())
    throw EInvalidGraphic("Unknown picture format " + className);
  std::unique_ptr<TGraphic> graphic = found->second();
  // The graphic is read before it is installed, so if reading raises an exception the picture
  // keeps its former graphic.
  graphic->LoadFromData(data.subspan(data[0] + 1u));
  SetGraphic(std::move(graphic));
}

std::vector<std::uint8_t> TPicture::SaveToData() const
{
  const std::string_view className = graphic_->ClassName();
  // The length has to fit in one byte, which limits a class name to 255 characters. LoadFromData
  // expects this same layout.
  std::vector<std::uint8_t> data{static_cast<std::uint8_t>(className.size())};
  data.insert(data.end(), className.begin(), className.end());
  const std::vector<std::uint8_t> stored = graphic_->SaveToData();
  data.insert(data.end(), stored.begin(), stored.end());
  return data;
}

void TPicture::GraphicChanged(TObject*)
{
  // Passes a change inside the graphic on to the picture's listener, which receives the picture as
  // sender, not the graphic.
  Changed();
}

void TPicture::Changed()
{
  if (OnChange)
    OnChange(this);
}
