object Form1: TForm1
  DesignSize = (
    928
    562)
  object Grid1: TStringGrid
    ColWidths = (
      64
      -1
      $7FFFFFFF)
    RowHeights = ()
    Ratios = (
      1.5
      -2.25E-3
      1E20)
    Mixed = (
      1
      'two'
      Three
      4.5
      [akLeft, akTop]
      {
        0A0B0C}
      (
        5
        'six'))
  end
end
