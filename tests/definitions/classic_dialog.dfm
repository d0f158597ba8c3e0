object OptionsDialog: TOptionsDialog
  Left = 412
  Top = 205
  BorderStyle = bsDialog
  Caption = 'Options'
  ClientHeight = 362
  ClientWidth = 449
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = True
  Position = poScreenCenter
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  DesignSize = (
    449
    362)
  PixelsPerInch = 96
  TextHeight = 13
  object PageControl1: TPageControl
    Left = 8
    Top = 8
    Width = 433
    Height = 313
    ActivePage = TabSheet1
    Anchors = [akLeft, akTop, akRight, akBottom]
    TabOrder = 0
    object TabSheet1: TTabSheet
      Caption = '&General'
      object Label1: TLabel
        Left = 16
        Top = 20
        Width = 54
        Height = 13
        Caption = '&Port name:'
        FocusControl = Edit1
      end
      object Edit1: TEdit
        Left = 96
        Top = 16
        Width = 121
        Height = 21
        TabOrder = 0
        Text = 'COM1'
      end
      object RadioGroup1: TRadioGroup
        Left = 16
        Top = 56
        Width = 393
        Height = 89
        Caption = ' Interval '
        Columns = 3
        ItemIndex = 1
        Items.Strings = (
          '100 ms'
          '1 s'
          '10 s')
        TabOrder = 1
      end
      object StringGrid1: TStringGrid
        Left = 16
        Top = 152
        Width = 393
        Height = 120
        ColCount = 3
        DefaultRowHeight = 18
        FixedCols = 0
        Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing]
        TabOrder = 2
        ColWidths = (
          64
          160
          145)
      end
    end
    object TabSheet2: TTabSheet
      Caption = '&Advanced'
      ImageIndex = 1
      object ListView1: TListView
        Left = 0
        Top = 0
        Width = 425
        Height = 285
        Align = alClient
        Columns = <
          item
            Caption = 'Setting'
            Width = 150
          end
          item
            Alignment = taRightJustify
            Caption = 'Value'
            Width = 100
          end
          item
            AutoSize = True
            Caption = 'Description'
          end>
        ReadOnly = True
        RowSelect = True
        TabOrder = 0
        ViewStyle = vsReport
      end
    end
  end
  object OKButton: TButton
    Left = 285
    Top = 330
    Width = 75
    Height = 25
    Anchors = [akRight, akBottom]
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object CancelButton: TButton
    Left = 366
    Top = 330
    Width = 75
    Height = 25
    Anchors = [akRight, akBottom]
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 343
    Width = 449
    Height = 19
    Panels = <
      item
        Width = 200
      end
      item
        Text = 'Not connected'
        Width = 50
      end>
    SimplePanel = False
  end
  object ImageList1: TImageList
    Left = 16
    Top = 328
    Bitmap = {
      494C010102000400040010001000FFFFFFFFFF10FFFFFFFFFFFFFFFF424D3600
      0000000000003600000028000000400000001000000001002000000000000010
      00000000000000000000000000000000}
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 100
    OnTimer = Timer1Timer
    Left = 48
    Top = 328
  end
end
