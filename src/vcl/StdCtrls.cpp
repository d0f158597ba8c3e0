/*
 * Implements the platform-neutral half of the button, the memo and the label, with the property
 * tables by which definitions create and store them. In the memo the line list is the master copy:
 * text set from outside is split into lines, and a changed list rebuilds Text and then refreshes
 * the native editor, unless the change came from that editor. Flags held for the length of a call
 * stop these updates from answering each other. The label measures its caption to size itself and
 * draws it on its canvas.
 */
#include "vcl/StdCtrls.h"

#include "vcl/Forms.h"
#include "vcl/TypInfo.h"

#include <utility>
#include <vector>

namespace {

const TEnumNames<TScrollStyle> ScrollStyleNames = {
    {"ssNone", ssNone},
    {"ssHorizontal", ssHorizontal},
    {"ssVertical", ssVertical},
    {"ssBoth", ssBoth},
};
const TEnumNames<TAlignment> AlignmentNames = {
    {"taLeftJustify", taLeftJustify},
    {"taRightJustify", taRightJustify},
    {"taCenter", taCenter},
};

}

TButton::TButton(TComponent* owner) : TWinControl(owner)
{
  SetControlStyle({csSetCaption, csDoubleClicks});
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

const TClassInfo& TButton::StaticClassInfo()
{
  // Default() tells the writer which value to leave out, so it must agree with what the
  // constructor sets: a TabStop left out of a definition reads back as the constructor's true.
  static const TClassInfo info("TButton", &TWinControl::StaticClassInfo(), FactoryOf<TButton>(),
      {
          {"TabStop", Prop::Inherited().Default("True")},
          {"Cancel", Prop::Boolean(&TButton::Cancel, &TButton::SetCancel).Default("False")},
          {"Default", Prop::Boolean(&TButton::Default, &TButton::SetDefault).Default("False")},
      });
  return info;
}

// The plain memo's lines. A line put in place of an equal one changes
// nothing, and a changed line reaches the editor alone: rewriting lines that
// hold the same text costs nothing, and what the user scrolled to or
// selected stays.
class TMemoStrings : public TStrings {
  VCL_CLASS(TMemoStrings)
public:
  explicit TMemoStrings(TCustomMemo& memo) : memo_(memo) {}

  int Count() const override { return static_cast<int>(lines_.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  void Insert(int index, const std::string& s) override;
  void Delete(int index) override;
  void Clear() override;

protected:
  void SetUpdateState(bool updating) override;

private:
  void Check(int index, int count) const;
  void Changed();
  TCustomMemo& memo_;
  std::vector<std::string> lines_;
};

void TMemoStrings::Check(int index, int count) const
{
  // Callers index the vector straight after this, so they rely on Error not returning.
  if (index < 0 || index >= count)
    Error(index);
}

std::string TMemoStrings::Get(int index) const
{
  Check(index, Count());
  return lines_[static_cast<std::size_t>(index)];
}

void TMemoStrings::Put(int index, const std::string& s)
{
  Check(index, Count());
  std::string& line = lines_[static_cast<std::size_t>(index)];
  if (line == s)
    return;
  line = s;
  if (!Updating())
    memo_.LineChanged(index);
}

void TMemoStrings::Insert(int index, const std::string& s)
{
  Check(index, Count() + 1);
  lines_.insert(lines_.begin() + index, s);
  Changed();
}

void TMemoStrings::Delete(int index)
{
  Check(index, Count());
  lines_.erase(lines_.begin() + index);
  Changed();
}

void TMemoStrings::Clear()
{
  if (lines_.empty())
    return;
  lines_.clear();
  Changed();
}

void TMemoStrings::SetUpdateState(bool updating)
{
  if (!updating)
    Changed();
}

void TMemoStrings::Changed()
{
  if (!Updating())
    memo_.LinesChanged();
}

// The list gets a reference to a memo whose base is not yet built, so its constructor may store
// the reference but not call through it.
TCustomMemo::TCustomMemo(TComponent* owner) : TCustomMemo(owner, std::make_unique<TMemoStrings>(*this))
{}

TCustomMemo::TCustomMemo(TComponent* owner, std::unique_ptr<TStrings> lines)
    : TWinControl(owner),
      lines_(std::move(lines))
{
  SetBounds(0, 0, 185, 89);
  SetTabStop(true);
  SetParentColor(false);
}

// The editor must not report changes of a memo that is partly destroyed.
TCustomMemo::~TCustomMemo()
{
  DestroyNative();
}

const TClassInfo& TCustomMemo::StaticClassInfo()
{
  static const TClassInfo info("TCustomMemo", &TWinControl::StaticClassInfo(), nullptr,
      {
          {"Caption", Prop::Inherited().Stored(NeverStored)},
          {"ParentColor", Prop::Inherited().Default("False")},
          {"TabStop", Prop::Inherited().Default("True")},
          {"Lines.Strings", Prop::Strings(&TCustomMemo::Lines)},
          {"ReadOnly", Prop::Boolean(&TCustomMemo::ReadOnly, &TCustomMemo::SetReadOnly).Default("False")},
          {"ScrollBars",
              Prop::Enum(&TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars, ScrollStyleNames).Default("ssNone")},
          {"WordWrap", Prop::Boolean(&TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default("True")},
      });
  return info;
}

const TClassInfo& TMemo::StaticClassInfo()
{
  static const TClassInfo info("TMemo", &TCustomMemo::StaticClassInfo(), FactoryOf<TMemo>(), {});
  return info;
}

void TCustomMemo::SetReadOnly(bool value)
{
  read_only_ = value;
  ShowOptions();
}

void TCustomMemo::SetScrollBars(TScrollStyle value)
{
  scroll_bars_ = value;
  ShowOptions();
}

void TCustomMemo::SetWordWrap(bool value)
{
  word_wrap_ = value;
  ShowOptions();
}

void TCustomMemo::LinesChanged()
{
  // Text is renewed first, even while the user's typing is taken over. The editor is not rewritten
  // then, as it already holds that text and setPlainText would lose the cursor and the undo
  // history.
  TakeTextFromLines();
  if (!taking_native_lines_)
    UpdateNativeLines();
}

void TCustomMemo::LineChanged(int index)
{
  TakeTextFromLines();
  if (taking_native_lines_ || !HandleAllocated())
    return;
  // Makes NativeTextChanged ignore the signal that this replacement sets off in the editor.
  TFlagScope showing(showing_lines_);
  ShowLine(index);
}

void TCustomMemo::TakeTextFromLines()
{
  // Drops one line break at most, so a last empty line survives: "a\r\n\r\n", the lines "a" and
  // "", becomes "a\r\n".
  std::string text = lines_->Text();
  if (text.ends_with("\r\n"))
    text.resize(text.size() - 2);
  // Without the flag, SetText would reach TextChanged, which would split the text into lines and
  // come back here.
  TFlagScope fromLines(text_from_lines_);
  SetText(text);
}

// Text set from outside becomes the lines, which then give the text its
// canonical form (CR LF between lines, none at the end).
void TCustomMemo::TextChanged()
{
  // Passes a copy, because the list reports back from within SetText and TakeTextFromLines then
  // replaces Text.
  if (!text_from_lines_)
    lines_->SetText(std::string(Text()));
}

void TCustomMemo::InitializeNative()
{
  TWinControl::InitializeNative();
  ShowOptions();
  ShowAppearance();
  UpdateNativeLines();
}

void TCustomMemo::UpdateNativeLines()
{
  if (!HandleAllocated())
    return;
  TFlagScope showing(showing_lines_);
  ShowLines();
}

void TCustomMemo::FontChanged()
{
  ShowAppearance();
}

void TCustomMemo::ColorChanged()
{
  ShowAppearance();
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner)
{
  SetBounds(0, 0, 65, 17);
  SetAutoSize(true);
}

const TClassInfo& TLabel::StaticClassInfo()
{
  static const TClassInfo info("TLabel", &TGraphicControl::StaticClassInfo(), FactoryOf<TLabel>(),
      {
          {"AutoSize", Prop::Inherited().Default("True")},
          {"Alignment", Prop::Enum(&TLabel::Alignment, &TLabel::SetAlignment, AlignmentNames).Default("taLeftJustify")},
          {"Transparent", Prop::Boolean(&TLabel::Transparent, &TLabel::SetTransparent).Default("False")},
      });
  return info;
}

void TLabel::SetAlignment(TAlignment value)
{
  if (value != alignment_) {
    alignment_ = value;
    Invalidate();
  }
}

void TLabel::SetTransparent(bool value)
{
  if (value != transparent_) {
    transparent_ = value;
    Invalidate();
  }
}

TAlignment TLabel::ShownAlignment() const
{
  if (!UseRightToLeftAlignment() || alignment_ == taCenter)
    return alignment_;
  return alignment_ == taLeftJustify ? taRightJustify : taLeftJustify;
}

bool TLabel::CanAutoSize(int& newWidth, int& newHeight)
{
  TCanvas measure;
  measure.Font()->Assign(Font());
  // The library measures an empty caption as one blank.
  const std::string text = Caption().empty() ? " " : Caption();
  // An axis that the alignment controls keeps the value passed in: alTop keeps the width and takes
  // the text's height, alLeft the reverse, and alClient keeps both.
  if (Align() != alTop && Align() != alBottom && Align() != alClient)
    newWidth = measure.TextWidth(text);
  if (Align() != alLeft && Align() != alRight && Align() != alClient)
    newHeight = measure.TextHeight(text);
  return true;
}

void TLabel::AdjustBounds()
{
  if (!AutoSize() || Loading())
    return;
  int width = Width();
  int height = Height();
  CanAutoSize(width, height);
  // Uses the old width, so it must come before SetBounds: Left 100 and width 65 shrinking to 40
  // give 125, and the right edge stays at 165.
  const int left = ShownAlignment() == taRightJustify ? Left() + Width() - width : Left();
  SetBounds(left, Top(), width, height);
}

void TLabel::TextChanged()
{
  AdjustBounds();
  Invalidate();
}

void TLabel::FontChanged()
{
  AdjustBounds();
  Invalidate();
}

// Direction moves the text inside the bounds but does not change its size, so a repaint is enough.
void TLabel::BiDiModeChanged()
{
  Invalidate();
}

void TLabel::Paint()
{
  TCanvas* canvas = Canvas();
  const TRect client = ClientRect();
  if (!transparent_) {
    canvas->Brush()->Color = Color();
    canvas->FillRect(client);
  }
  canvas->Font()->Assign(Font());
  const int textWidth = canvas->TextWidth(Caption());
  const TAlignment alignment = ShownAlignment();
  int x = 0;
  // In a client 100 wide, a text of 40 starts at 30 centred and at 60 right-justified; a text
  // wider than the client starts left of 0.
  if (alignment == taCenter)
    x = (client.Width() - textWidth) / 2;
  else if (alignment == taRightJustify)
    x = client.Width() - textWidth;
  // A clear brush keeps TextOut from filling behind the letters, which would spoil a transparent
  // label; the solid style is put back for the canvas's next user.
  canvas->Brush()->Style = bsClear;
  canvas->TextOut(x, 0, Caption());
  canvas->Brush()->Style = bsSolid;
}

namespace {

// Runs during static initialization and builds the class infos, which use the name tables above.
// Statics of one source file are initialized from top to bottom, so this must stay below those
// tables.
[[maybe_unused]] const bool Registered = [] {
  RegisterClass(TButton::StaticClassInfo());
  RegisterClass(TMemo::StaticClassInfo());
  RegisterClass(TLabel::StaticClassInfo());
  return true;
}();

}
