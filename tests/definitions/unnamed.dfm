object MainMenu1: TMainMenu
  object TMenuItem
    Caption = '-'
  end
  object Item1: TMenuItem
    object TMenuItem
      Caption = 'Sub'
    end
  end
end
