object MainWindow: TMainWindow
  Left = 354
  Height = 440
  Top = 180
  Width = 620
  Caption = 'Watchdog monitor'
  ChildSizing.LeftRightSpacing = 6
  ChildSizing.TopBottomSpacing = 6
  ClientHeight = 415
  ClientWidth = 620
  DesignTimePPI = 120
  Menu = MainMenu1
  OnCreate = FormCreate
  Position = poDefaultPosOnly
  SessionProperties = 'Height;Left;Top;Width;WindowState'
  LCLVersion = '2.2.6.0'
  object Label1: TLabel
    AnchorSideLeft.Control = Owner
    AnchorSideTop.Control = Owner
    Left = 6
    Height = 20
    Top = 6
    Width = 98
    BorderSpacing.Around = 6
    Caption = 'Сторожевой таймер'
    ParentColor = False
  end
  object TrackBar1: TTrackBar
    AnchorSideLeft.Control = Label1
    AnchorSideLeft.Side = asrBottom
    Left = 116
    Height = 32
    Top = 6
    Width = 498
    Frequency = 10
    Max = 255
    Position = 30
    Anchors = [akTop, akLeft, akRight]
    BorderSpacing.Left = 12
    TabOrder = 0
  end
  object Chart1: TChart
    Left = 6
    Height = 300
    Top = 44
    Width = 608
    AxisList = <    
      item
        Marks.LabelBrush.Style = bsClear
        Minors = <>
        Title.LabelFont.Orientation = 900
        Title.LabelBrush.Style = bsClear
      end    
      item
        Alignment = calBottom
        Marks.LabelBrush.Style = bsClear
        Minors = <>
        Range.Max = 1.5
        Range.UseMax = True
      end>
    Foot.Brush.Color = clBtnFace
    Title.Text.Strings = (
      'TAChart'
    )
    Align = alClient
    object Chart1LineSeries1: TLineSeries
      LinePen.Color = clRed
      LinePen.Width = 2
    end
  end
  object Splitter1: TSplitter[3]
    Cursor = crVSplit
    Left = 0
    Height = 5
    Top = 350
    Width = 620
    Align = alBottom
    ResizeAnchor = akBottom
  end
  inline ButtonFrame1: TButtonFrame
    Left = 6
    Height = 50
    Top = 359
    Width = 608
    Align = alBottom
    ClientHeight = 50
    ClientWidth = 608
    TabOrder = 2
    inherited OKButton: TBitBtn
      Left = 532
      Default = True
    end
  end
  object MainMenu1: TMainMenu
    Left = 40
    Top = 80
    object MenuItem1: TMenuItem
      Caption = '&File'
      object MenuItem2: TMenuItem
        Caption = 'E&xit'
        ShortCut = 16465
        OnClick = MenuItem2Click
      end
    end
  end
  object IniPropStorage1: TIniPropStorage
    StoredValues = <>
    IniFileName = 'monitor.ini'
    Left = 120
    Top = 80
  end
end
