#pragma once

#include "vcl/Rtf.h"
#include "vcl/StdCtrls.h"

#include <memory>
#include <string>
#include <vector>

enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusBar;
class TStatusPanels;

// One part of a status bar; the bar shows every change.
class TStatusPanel : public TPersistent {
  VCL_CLASS(TStatusPanel)
public:
  explicit TStatusPanel(TStatusPanels* collection) : collection_(collection) {}
  // The properties a definition stores of a panel.
  static const TClassInfo& StaticClassInfo();

  const std::string& Text() const { return text_; }
  void SetText(const std::string& value);
  // The last panel of a bar reaches to its right end whatever its width.
  int Width() const { return width_; }
  void SetWidth(int value);
  TStatusPanelBevel Bevel() const { return bevel_; }
  void SetBevel(TStatusPanelBevel value);

private:
  void Changed();
  TStatusPanels* collection_;
  std::string text_;
  int width_ = 50;
  TStatusPanelBevel bevel_ = pbLowered;
};

// The panels of a status bar, which owns them.
class TStatusPanels : public TPersistent {
  VCL_CLASS(TStatusPanels)
public:
  explicit TStatusPanels(TStatusBar* statusBar) : status_bar_(statusBar) {}

  TStatusPanel* Add();
  void Clear();
  int Count() const { return static_cast<int>(panels_.size()); }
  // Raises EListError for an index out of bounds.
  TStatusPanel* Items(int index) const;

private:
  friend class TStatusPanel;
  void Changed();
  TStatusBar* status_bar_;
  std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

// A painted status bar along the bottom of its parent: its panels side by
// side, or one simple panel with SimpleText, and a size grip at the right
// end when its form can be resized.
class TStatusBar : public TWinControl {
  VCL_CLASS(TStatusBar)
public:
  explicit TStatusBar(TComponent* owner);
  ~TStatusBar() override;
  static const TClassInfo& StaticClassInfo();

  TStatusPanels* Panels() const { return panels_.get(); }
  bool SimplePanel() const { return simple_panel_; }
  void SetSimplePanel(bool value);
  const std::string& SimpleText() const { return simple_text_; }
  void SetSimpleText(const std::string& value);
  bool SizeGrip() const { return size_grip_; }
  void SetSizeGrip(bool value);
  // Where panel `index` lies, in client coordinates.
  TRect PanelRect(int index) const;

protected:
  void PaintSelf() override;

private:
  // SizeGrip, on a form with a sizeable border.
  bool SizeGripShown() const;
  TRect PartsRect() const;
  void PaintPart(const TRect& rect, TStatusPanelBevel bevel, const std::string& text);
  void PaintSizeGrip();
  std::unique_ptr<TStatusPanels> panels_;
  bool simple_panel_ = false;
  std::string simple_text_;
  bool size_grip_ = true;
};

// A rich-text editor. Its Lines are the document's paragraphs as plain text;
// Lines->LoadFromStream reads RTF (unless PlainText is set or the stream does
// not start as RTF) and replaces the whole document.
class TRichEdit : public TCustomMemo {
  VCL_CLASS(TRichEdit)
public:
  explicit TRichEdit(TComponent* owner);
  static const TClassInfo& StaticClassInfo();

  bool PlainText() const { return plain_text_; }
  void SetPlainText(bool value) { plain_text_ = value; }
  // The document the control shows.
  const TRtfDocument& Document() const;
  // The format new text takes: the control's font.
  TRtfFormat DefaultFormat() const;

protected:
  friend class TRichEditStrings;
  TNativeWindowPtr CreateNative() override;
  void ShowLines() override;
  void TakeNativeLines() override;

private:
  // Replaces the document with what the user edited.
  void TakeDocument(TRtfDocument document);
  bool plain_text_ = false;
};
