object ExampleForm: TExampleForm
  Left = 200
  Top = 120
  Width = 448
  Height = 286
  Caption = 'Example host'
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Menu = MainMenu1
  OldCreateOrder = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object HiddenControl: TLabel
    Left = 16
    Top = 40
    Caption = 'Start reads the A/D channels of the first card.'
  end
  object ChannelList: TMemo
    Left = 16
    Top = 64
    Width = 408
    Height = 124
    ReadOnly = True
    ScrollBars = ssVertical
    TabOrder = 1
    Lines.Strings = (
      'Channel 0'
      'Channel 1'
      'Channel 2'
      'Channel 3'
      'Channel 4'
      'Channel 5'
      'Channel 6'
      'Channel 7')
  end
  object StartStopButton: TButton
    Left = 16
    Top = 200
    Width = 75
    Height = 25
    Caption = 'Start'
    TabOrder = 0
    OnClick = StartButtonClick
  end
  object MainMenu1: TMainMenu
    Left = 336
    Top = 8
    object File1: TMenuItem
      Caption = '&File'
      object Exit1: TMenuItem
        Caption = 'E&xit'
        OnClick = Exit1Click
      end
    end
  end
  object SetSup: TSetupSupporter
    CompanyName = 'VORAN'
    CardNameA = 'QB-6120(A)'
    CallHow = 'between 8 am and 5 pm Pacific Time at 1-800-555-0142'
    Channels = 8
    bSeries = False
    OnBeginCalib = BeginCalib
    OnGetCardString = GetCardString
    OnGetCalibString = GetCalibString
    OnStopButtonClick = StopButtonClick
    OnStartButtonClick = StartButtonClick
    Left = 368
    Top = 8
  end
end
