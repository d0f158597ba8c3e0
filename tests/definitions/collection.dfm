object Form1: TForm1
  Caption = 'Collections'
  object StatusBar1: TStatusBar
    Panels = <
      item
        Text = 'Ready'
        Width = 120
      end
      item
        Bevel = pbNone
        Width = 50
      end
      item
      end>
  end
  object ListView1: TListView
    Columns = <>
  end
  object Grid1: TDBGrid
    Columns = <
      item [2]
        Expanded = False
        FieldName = 'NAME'
        Title.Caption = 'Name'
        PickList.Strings = (
          'a'
          'b')
      end
      item [0]
        Nested = <
          item
            Value = 1
          end>
      end>
  end
end
