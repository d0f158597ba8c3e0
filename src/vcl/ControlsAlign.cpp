// Anchors and alignment: where controls go when their parent's client area
// changes.

#include "vcl/Controls.h"

#include <utility>
#include <vector>

// Places a parent's children when its client area changes. A new alignment goes through
// RequestAlign to the parent's Realign, which hands a zero-based client rectangle to
// AlignControls. That docks the visible aligned children, shrinking the rectangle as it goes, then
// moves the unaligned ones by their anchors. Anchoring measures growth from the bounds and parent
// size that UpdateAnchorRules recorded together.
void TControl::SetAlign(TAlign value)
{
  if (value == align_)
    return;
  align_ = value;
  RequestAlign();
}

void TControl::SetAnchors(TAnchors value)
{
  if (value == anchors_)
    return;
  anchors_ = value;
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules()
{
  // Bounds and parent size form one baseline and have to be taken at the same moment. Without a
  // parent the earlier parent size stays.
  anchor_origin_ = BoundsRect();
  if (parent_ != nullptr) {
    anchor_parent_width_ = parent_->ClientWidth();
    anchor_parent_height_ = parent_->ClientHeight();
  }
}

namespace {

// One axis of the anchor rule: returns the new start and extent.
std::pair<int, int> AnchorAxis(bool nearSide, bool farSide, int start, int extent, int parentOld, int parentNew)
{
  const int delta = parentNew - parentOld;
  if (farSide && nearSide)
    return {start, extent + delta};
  if (farSide)
    return {start + delta, extent};
  if (!nearSide && parentOld > 0) {
    // Held on neither side, the centre keeps its proportion: start 20 and extent 50 in a parent
    // going from 200 to 300 has its centre moved from 45 to 67, so the start becomes 42. The
    // product is formed in long long because two int factors could overflow.
    const long long centre = static_cast<long long>(start + extent / 2) * parentNew / parentOld;
    return {static_cast<int>(centre) - extent / 2, extent};
  }
  return {start, extent};
}

}

void TControl::ApplyAnchors(int parentClientWidth, int parentClientHeight)
{
  if (anchors_ == TAnchors{akLeft, akTop} || anchor_parent_width_ <= 0 || anchor_parent_height_ <= 0)
    return;
  const auto [left, width] = AnchorAxis(anchors_.Contains(akLeft), anchors_.Contains(akRight), anchor_origin_.Left,
      anchor_origin_.Width(), anchor_parent_width_, parentClientWidth);
  const auto [top, height] = AnchorAxis(anchors_.Contains(akTop), anchors_.Contains(akBottom), anchor_origin_.Top,
      anchor_origin_.Height(), anchor_parent_height_, parentClientHeight);
  TFlagScope anchorMove(anchor_move_);
  SetBounds(left, top, width, height);
}

void TControl::RequestAlign()
{
  if (parent_ != nullptr)
    parent_->Realign();
}

void TWinControl::EnableAlign()
{
  // Calls nest, so only the one that brings the count back to zero aligns.
  if (--align_disabled_ == 0)
    Realign();
}

void TWinControl::Realign()
{
  // The aligning_ test ends the recursion when moving a child asks for another alignment of the
  // same parent.
  if (aligning_ || align_disabled_ > 0 || Loading() || ComponentState().Contains(csDestroying))
    return;
  TFlagScope aligning(aligning_);
  TRect rect = ClientRect();
  rect = Rect(0, 0, rect.Width(), rect.Height());
  AlignControls(rect);
}

void TWinControl::AlignControls(TRect& rect)
{
  const auto aligned = [this](TAlign align) {
    std::vector<TControl*> result;
    for (TControl* control : controls_)
      if (control->Align() == align && control->Visible())
        result.push_back(control);
    return result;
  };
  // Top and bottom go first and take the full width; left and right share the height that remains.
  // Two alTop controls 20 and 30 high land at 0 and 20 and leave rect.Top at 50. The height is
  // read again after SetBounds, so the strip removed is the height the control ended up with.
  for (TControl* control : aligned(alTop)) {
    control->SetBounds(rect.Left, rect.Top, rect.Width(), control->Height());
    rect.Top += control->Height();
  }
  for (TControl* control : aligned(alBottom)) {
    control->SetBounds(rect.Left, rect.Bottom - control->Height(), rect.Width(), control->Height());
    rect.Bottom -= control->Height();
  }
  for (TControl* control : aligned(alLeft)) {
    control->SetBounds(rect.Left, rect.Top, control->Width(), rect.Height());
    rect.Left += control->Width();
  }
  for (TControl* control : aligned(alRight)) {
    control->SetBounds(rect.Right - control->Width(), rect.Top, control->Width(), rect.Height());
    rect.Right -= control->Width();
  }
  // Each alClient control gets the whole remainder, so several of them overlap.
  for (TControl* control : aligned(alClient))
    control->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
  for (TControl* control : controls_)
    if (control->Align() == alNone)
      control->ApplyAnchors(ClientWidth(), ClientHeight());
}
