object Form1: TForm1
  Caption = 'Cafй А © ƒд'
  Font.Name = 'јриал'
end
