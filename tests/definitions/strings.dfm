object Form1: TForm1
  Caption = 'It''s here'
  Hint = 
    'A long hint that the designer broke over two lines because it is ' +
    'longer than sixty-four characters'
  Codes = 'Line one'#13#10'Line two'#9'tab'
  Wide = #1055#1088#1080#1074#1077#1090' '#8364
  Astral = #55357#56832
  Empty = ''
  Utf8 = 'Grüße, ©'
  Joined = #39 + ''''
end
