object HostFeatures: THostFeaturesForm
  Left = 100
  Top = 100
  Width = 500
  Height = 360
  Caption = 'Host features'
  ShowHint = True
  OnCreate = FormCreate
  object Board: TBoardImage
    Left = 20
    Top = 20
    Width = 300
    Height = 200
    CenterOnForm = False
    AutoSize = False
    Hint = 'The card'
    PopupMenu = BoardMenu
    object Spot: TBoardHighlight
      Left = 100
      Top = 50
      Width = 60
      Height = 40
      CreatePopup = False
      Cursor = crHandPoint
      Hint = 'Jumper J1'
    end
  end
  object Panel: TRadioPanel
    Left = 340
    Top = 20
    Width = 120
    Height = 100
    Color = clWhite
    Visible = True
    OnEnter = PanelEnter
  end
  object BoardMenu: TPopupMenu
    OnPopup = BoardMenuPopup
    object Zoom1: TMenuItem
      Caption = '&Zoom'
      OnClick = Zoom1Click
    end
  end
end
