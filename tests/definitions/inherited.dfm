inherited MainForm: TMainForm
  Caption = 'Inherited'
  inherited Panel1: TPanel
    Width = 200
    inherited Button1: TButton
      Caption = '&OK'
    end
  end
  object Label2: TLabel
    Caption = 'Added here'
  end
end
