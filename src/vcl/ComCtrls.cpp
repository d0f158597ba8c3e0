/*
 * Paints a status bar from a list of panels and keeps the text of a rich edit as formatted
 * paragraphs. A panel setter that changes something calls up through the collection to the bar,
 * which invalidates itself; painting then works out each rectangle afresh from the panel widths
 * and draws into the back buffer. On the rich edit's side the line list holds the document, turns
 * line edits into paragraph edits and reports them through LinesChanged, except while an update is
 * open.
 */
#include "vcl/ComCtrls.h"

#include "vcl/Forms.h"
#include "vcl/TypInfo.h"

#include <algorithm>
#include <cmath>

namespace {

// The classic status bar's metrics at 96 ppi.
constexpr int PartTop = 2; // above the parts
constexpr int PartGap = 2; // between two parts
constexpr int PartTextIndent = 3; // from a part's left edge to its text
constexpr int SizeGripSize = 12; // the grip's square in the bottom-right corner

// TStatusPanel::StaticClassInfo uses this table while Registered, at the end of the file, is being
// initialised. Objects in one file are initialised from top to bottom, so the table must stay
// above it.
const TEnumNames<TStatusPanelBevel> StatusPanelBevelNames = {
    {"pbNone", pbNone},
    {"pbLowered", pbLowered},
    {"pbRaised", pbRaised},
};

// Draws a one-pixel frame inside `rect`.
void Frame(TCanvas& canvas, const TRect& rect, TColor topLeft, TColor bottomRight)
{
  canvas.Brush()->Color = topLeft;
  canvas.FillRect(Rect(rect.Left, rect.Top, rect.Right, rect.Top + 1));
  canvas.FillRect(Rect(rect.Left, rect.Top, rect.Left + 1, rect.Bottom));
  // Drawn second, so the two corners that both colours touch end as bottomRight: for a 10 by 5
  // rect at the origin these are pixels (9, 0) and (0, 4).
  canvas.Brush()->Color = bottomRight;
  canvas.FillRect(Rect(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom));
  canvas.FillRect(Rect(rect.Right - 1, rect.Top, rect.Right, rect.Bottom));
}

}

void TStatusPanel::SetText(const std::string& value)
{
  if (value != text_) {
    text_ = value;
    Changed();
  }
}

void TStatusPanel::SetWidth(int value)
{
  if (value != width_) {
    width_ = value;
    Changed();
  }
}

void TStatusPanel::SetBevel(TStatusPanelBevel value)
{
  if (value != bevel_) {
    bevel_ = value;
    Changed();
  }
}

void TStatusPanel::Changed()
{
  collection_->Changed();
}

const TClassInfo& TStatusPanel::StaticClassInfo()
{
  using P = TStatusPanel;
  static const TClassInfo info("TStatusPanel", nullptr, nullptr,
      {
          {"Bevel", Prop::Enum(&P::Bevel, &P::SetBevel, StatusPanelBevelNames).Default("pbLowered")},
          {"Text", Prop::String(&P::Text, &P::SetText)},
          {"Width", Prop::Integer(&P::Width, &P::SetWidth, 0, MaxControlExtent).Default("50")},
      });
  return info;
}

TStatusPanel* TStatusPanels::Add()
{
  panels_.push_back(std::make_unique<TStatusPanel>(this));
  Changed();
  return panels_.back().get();
}

void TStatusPanels::Clear()
{
  panels_.clear();
  Changed();
}

TStatusPanel* TStatusPanels::Items(int index) const
{
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return panels_[static_cast<std::size_t>(index)].get();
}

void TStatusPanels::Changed()
{
  status_bar_->Invalidate();
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner), panels_(std::make_unique<TStatusPanels>(this))
{
  SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque});
  SetColor(clBtnFace);
  SetBounds(0, 0, 150, 19);
  SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

const TClassInfo& TStatusBar::StaticClassInfo()
{
  static const TClassInfo info("TStatusBar", &TWinControl::StaticClassInfo(), FactoryOf<TStatusBar>(),
      {
          {"Align", Prop::Inherited().Default("alBottom")},
          {"Color", Prop::Inherited().Default("clBtnFace")},
          {"ParentColor", Prop::Inherited().Default("False")},
          {"Panels", Prop::Collection(&TStatusBar::Panels, TStatusPanel::StaticClassInfo())},
          {"SimplePanel", Prop::Boolean(&TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default("False")},
          {"SimpleText", Prop::String(&TStatusBar::SimpleText, &TStatusBar::SetSimpleText)},
          {"SizeGrip", Prop::Boolean(&TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default("True")},
      });
  return info;
}

void TStatusBar::SetSimplePanel(bool value)
{
  if (value != simple_panel_) {
    simple_panel_ = value;
    Invalidate();
  }
}

void TStatusBar::SetSimpleText(const std::string& value)
{
  if (value != simple_text_) {
    simple_text_ = value;
    Invalidate();
  }
}

void TStatusBar::SetSizeGrip(bool value)
{
  if (value != size_grip_) {
    size_grip_ = value;
    Invalidate();
  }
}

bool TStatusBar::SizeGripShown() const
{
  // Only the direct parent counts: a bar inside another control on a resizable form shows no grip.
  const auto* form = dynamic_cast<const TCustomForm*>(Parent());
  return size_grip_ && form != nullptr && (form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin);
}

TRect TStatusBar::PartsRect() const
{
  // A client area of 150 by 19 gives (0, 2, 138, 19) with the grip and (0, 2, 150, 19) without.
  // The max keeps a bar narrower than the grip from getting a negative width.
  return Rect(0, PartTop, std::max(0, ClientWidth() - (SizeGripShown() ? SizeGripSize : 0)), ClientHeight());
}

TRect TStatusBar::PanelRect(int index) const
{
  const int width = panels_->Items(index)->Width();
  const TRect parts = PartsRect();
  int left = parts.Left;
  for (int i = 0; i < index; ++i)
    left += panels_->Items(i)->Width();
  const bool last = index == panels_->Count() - 1;
  // Taken from `left` before the next line limits it. With three panels of width 50 and
  // parts.Right at 138, the panels span 0 to 48, 50 to 98 and 100 to 138.
  const int right = last ? parts.Right : left + width - PartGap;
  left = std::min(left, parts.Right);
  // std::clamp needs a lower bound that is not above the upper one, which limiting `left` first
  // ensures. A panel beyond the right end becomes empty, as does one before the last that is no
  // wider than PartGap.
  return Rect(left, parts.Top, std::clamp(right, left, parts.Right), parts.Bottom);
}

void TStatusBar::PaintSelf()
{
  TCanvas background(BackBuffer());
  background.Brush()->Color = Color();
  background.FillRect(ClientRect());
  if (simple_panel_)
    PaintPart(PartsRect(), pbNone, simple_text_);
  else
    for (int i = 0; i < panels_->Count(); ++i)
      PaintPart(PanelRect(i), panels_->Items(i)->Bevel(), panels_->Items(i)->Text());
  if (SizeGripShown())
    PaintSizeGrip();
}

void TStatusBar::PaintPart(const TRect& rect, TStatusPanelBevel bevel, const std::string& text)
{
  TCanvas canvas;
  canvas.SetTarget(BackBuffer(), Point(rect.Left, rect.Top), rect);
  const TRect part = Rect(0, 0, rect.Width(), rect.Height());
  if (bevel == pbLowered)
    Frame(canvas, part, clBtnShadow, clBtnHighlight);
  else if (bevel == pbRaised)
    Frame(canvas, part, clBtnHighlight, clBtnShadow);
  // Must come before TextHeight, which measures with this font. In a part 17 high, text 13 high
  // starts at (17 - 13) / 2 = 2.
  canvas.Font()->Assign(Font());
  canvas.Brush()->Style = bsClear;
  canvas.TextOut(PartTextIndent, (part.Height() - canvas.TextHeight(text)) / 2, text);
}

// Diagonal ridges, each a light line over two shadowed ones.
void TStatusBar::PaintSizeGrip()
{
  TCanvas canvas(BackBuffer());
  const int right = ClientWidth() - 1;
  const int bottom = ClientHeight() - 1;
  for (int dx = 0; dx < SizeGripSize; ++dx)
    for (int dy = 0; dx + dy < SizeGripSize; ++dy) {
      // Counts diagonals from the corner: 0 stays background, 1 and 2 are shadow, 3 is light, and
      // 4 begins the next ridge. The limit on dx + dy makes a triangle of three ridges.
      const int ridge = (dx + dy) % 4;
      if (ridge != 0)
        canvas.SetPixel(right - dx, bottom - dy, ridge == 3 ? clBtnHighlight : clBtnShadow);
    }
}

// The rich edit's lines: its document's paragraphs as plain text. Plain
// lines take the control's font.
class TRichEditStrings : public TStrings {
  VCL_CLASS(TRichEditStrings)
public:
  explicit TRichEditStrings(TRichEdit& edit) : edit_(edit) {}

  int Count() const override { return static_cast<int>(document_.paragraphs.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  void Insert(int index, const std::string& s) override;
  void Delete(int index) override;
  void Clear() override;
  void LoadFromStream(TStream& stream) override;

  const TRtfDocument& Document() const { return document_; }
  void SetDocument(TRtfDocument document);

protected:
  void SetUpdateState(bool updating) override;

private:
  void Check(int index, int count) const;
  void Changed();
  TRichEdit& edit_;
  TRtfDocument document_;
};

namespace {

TRtfParagraph PlainParagraph(const std::string& text, const TRtfFormat& format)
{
  TRtfParagraph paragraph;
  paragraph.mark = format;
  if (!text.empty())
    paragraph.runs.push_back(TRtfRun{text, format});
  return paragraph;
}

}

void TRichEditStrings::Check(int index, int count) const
{
  if (index < 0 || index >= count)
    Error(index);
}

std::string TRichEditStrings::Get(int index) const
{
  Check(index, Count());
  std::string text;
  for (const TRtfRun& run : document_.paragraphs[static_cast<std::size_t>(index)].runs)
    text += run.text;
  return text;
}

// The new text keeps the format the line started with.
void TRichEditStrings::Put(int index, const std::string& s)
{
  Check(index, Count());
  TRtfParagraph& paragraph = document_.paragraphs[static_cast<std::size_t>(index)];
  // The new paragraph is complete before it is assigned, so the format may be a reference into the
  // old one. An empty line has no runs and supplies its mark's format instead.
  paragraph = PlainParagraph(s, paragraph.runs.empty() ? paragraph.mark : paragraph.runs.front().format);
  Changed();
}

void TRichEditStrings::Insert(int index, const std::string& s)
{
  // One more than Count(), so that an index equal to Count() appends: with 3 lines, 0 to 3 are
  // accepted.
  Check(index, Count() + 1);
  document_.paragraphs.insert(document_.paragraphs.begin() + index, PlainParagraph(s, edit_.DefaultFormat()));
  Changed();
}

void TRichEditStrings::Delete(int index)
{
  Check(index, Count());
  document_.paragraphs.erase(document_.paragraphs.begin() + index);
  Changed();
}

void TRichEditStrings::Clear()
{
  document_ = TRtfDocument{};
  Changed();
}

void TRichEditStrings::LoadFromStream(TStream& stream)
{
  // A position past the end reads nothing: size 10 and position 15 make -5, which the max turns
  // into 0 before the unsigned cast.
  std::string text(static_cast<std::size_t>(std::max(0LL, stream.Size() - stream.Position())), '\0');
  stream.ReadBuffer(text.data(), static_cast<long long>(text.size()));
  // The RTF signature must be the very first bytes, so a leading space makes the text plain.
  // ParseRtf finishes before SetDocument is called, so an exception from it leaves the old
  // document in place.
  if (edit_.PlainText() || !text.starts_with("{\\rtf"))
    SetText(text);
  else
    SetDocument(ParseRtf(text));
}

void TRichEditStrings::SetDocument(TRtfDocument document)
{
  document_ = std::move(document);
  Changed();
}

void TRichEditStrings::SetUpdateState(bool updating)
{
  if (!updating)
    Changed();
}

void TRichEditStrings::Changed()
{
  // Edits made during an update go unreported here; SetUpdateState(false) calls again, and gets
  // through only if update_count_ is already back to 0.
  if (!Updating())
    edit_.LinesChanged();
}

// `*this` is handed over before the TCustomMemo base is constructed, so the TRichEditStrings
// constructor may only store the reference, not call the edit.
TRichEdit::TRichEdit(TComponent* owner) : TCustomMemo(owner, std::make_unique<TRichEditStrings>(*this))
{}

const TClassInfo& TRichEdit::StaticClassInfo()
{
  static const TClassInfo info("TRichEdit", &TCustomMemo::StaticClassInfo(), FactoryOf<TRichEdit>(),
      {
          {"PlainText", Prop::Boolean(&TRichEdit::PlainText, &TRichEdit::SetPlainText).Default("False")},
      });
  return info;
}

const TRtfDocument& TRichEdit::Document() const
{
  // The unchecked cast relies on Lines() returning the TRichEditStrings made in the constructor.
  return static_cast<const TRichEditStrings*>(Lines())->Document();
}

void TRichEdit::TakeDocument(TRtfDocument document)
{
  static_cast<TRichEditStrings*>(Lines())->SetDocument(std::move(document));
}

TRtfFormat TRichEdit::DefaultFormat() const
{
  // A system colour must be resolved before it is split into bytes: with the classic scheme,
  // clHighlight gives 10, 36 and 106.
  const TColor color = ColorToRGB(Font()->Color());
  TRtfFormat format;
  format.fontName = Font()->Name();
  format.halfPoints = 2 * Font()->Size();
  format.bold = Font()->Style().Contains(fsBold);
  format.italic = Font()->Style().Contains(fsItalic);
  format.underline = Font()->Style().Contains(fsUnderline);
  format.color = TRtfColor{static_cast<std::uint8_t>(GetRValue(color)), static_cast<std::uint8_t>(GetGValue(color)),
      static_cast<std::uint8_t>(GetBValue(color))};
  return format;
}

namespace {

[[maybe_unused]] const bool Registered = [] {
  RegisterClass(TStatusBar::StaticClassInfo());
  RegisterClass(TRichEdit::StaticClassInfo());
  return true;
}();

}
