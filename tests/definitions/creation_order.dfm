inherited Form2: TForm2
  inherited Splitter1: TSplitter [0]
  end
  object Label5: TLabel[5]
    Caption = 'Fifth'
  end
  inline Frame1: TFrame1 [2]
  end
end
