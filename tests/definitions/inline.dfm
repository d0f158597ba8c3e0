object Form1: TForm1
  inline Frame11: TFrame1
    Left = 8
    Top = 8
    inherited Edit1: TEdit
      Text = 'changed'
    end
    object Extra: TButton
    end
  end
end
