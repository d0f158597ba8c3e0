object Form1: TForm1
  Tag = -5
  Color = $00FF8000
  Mask = -$10
  Big = 9223372036854775807
  Small = -9223372036854775808
  Wide = $FFFFFFFFFFFFFFFF
  Ratio = 0.125
  Tiny = 1.5E-300
  Denormal = 4E-4951
  Neg = -2.25e+2
  Single1 = 12.5s
  Price = 125000c
  When = 45000.5d
end
