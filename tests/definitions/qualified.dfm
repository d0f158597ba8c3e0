object Form1: TForm1
  Font.Style = [fsBold]
  Anchors.Side.Left.Control = Owner
  Constraints.MinWidth = 100
  Visible = TRUE
  Enabled = false
  FocusControl = Form1.Panel1
  PopupMenu = nil
end
