#pragma once

#include "vcl/Controls.h"

#include <memory>

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A push button. In its form, Enter presses the focused button or else the
// first visible, enabled Default button, and Esc the first Cancel button,
// whenever the focused control does not take the key itself (read-only
// editors do not).
class TButton : public TWinControl {
  VCL_CLASS(TButton)
public:
  explicit TButton(TComponent* owner);
  static const TClassInfo& StaticClassInfo();

  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }

protected:
  TNativeWindowPtr CreateNative() override;
  void InitializeNative() override;
  void TextChanged() override;
  void FontChanged() override;

private:
  bool default_ = false;
  bool cancel_ = false;
};

// A multi-line text editor. Lines holds the text; Text is the lines joined
// with CR LF between them, and setting it splits it into lines.
class TCustomMemo : public TWinControl {
  VCL_CLASS(TCustomMemo)
public:
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;
  static const TClassInfo& StaticClassInfo();

  TStrings* Lines() const { return lines_.get(); }
  void SetLines(TStrings* value) { lines_->Assign(value); }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value);
  TScrollStyle ScrollBars() const { return scroll_bars_; }
  void SetScrollBars(TScrollStyle value);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);
  // A read-only editor takes the focus by the mouse and Tab, but leaves the
  // first focus of its form to the other controls.
  bool TakesInitialFocus() const override { return !read_only_; }

protected:
  // For editors that keep their lines in a list of their own; the list calls
  // LinesChanged after each change.
  TCustomMemo(TComponent* owner, std::unique_ptr<TStrings> lines);
  void LinesChanged();
  // Qt's text editors: the memo's plain one unless a descendant overrides.
  TNativeWindowPtr CreateNative() override;
  void InitializeNative() override;
  void TextChanged() override;
  void FontChanged() override;
  void ColorChanged() override;
  // Shows the lines in the native editor.
  virtual void ShowLines();
  // The user edited the native text: the lines take it.
  virtual void TakeNativeLines();
  // Called by the native editor after each change of its text.
  void NativeTextChanged();

private:
  friend class TMemoStrings;
  // One line of the plain memo's own list changed.
  void LineChanged(int index);
  // Shows that line in the plain editor.
  void ShowLine(int index);
  void TakeTextFromLines();
  void UpdateNativeLines();
  void ShowOptions();
  void ShowAppearance();
  std::unique_ptr<TStrings> lines_;
  bool read_only_ = false;
  TScrollStyle scroll_bars_ = ssNone;
  bool word_wrap_ = true;
  bool text_from_lines_ = false;
  bool showing_lines_ = false;
  bool taking_native_lines_ = false;
};

class TMemo : public TCustomMemo {
  VCL_CLASS(TMemo)
public:
  using TCustomMemo::TCustomMemo;
  static const TClassInfo& StaticClassInfo();
};

// Static text painted onto its parent. With AutoSize (the default) it takes
// the width of its caption and the height of one line of its font; aligned
// to a side, it keeps the length the alignment gives it. Unless Transparent,
// it fills its bounds first with its colour (its parent's while ParentColor
// holds). Right to left, a left or right alignment swaps sides.
class TLabel : public TGraphicControl {
  VCL_CLASS(TLabel)
public:
  explicit TLabel(TComponent* owner);
  static const TClassInfo& StaticClassInfo();

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);

  void Paint() override;

protected:
  bool CanAutoSize(int& newWidth, int& newHeight) override;
  void TextChanged() override;
  void FontChanged() override;
  void BiDiModeChanged() override;

private:
  // Applies AutoSize; a right-justified label keeps its right edge.
  void AdjustBounds();
  TAlignment ShownAlignment() const;
  TAlignment alignment_ = taLeftJustify;
  bool transparent_ = false;
};
