object ZelmorOkno: TZelmorOkno
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = ''
  ClientHeight = 383
  ClientWidth = 444
  Color = 8794333
  TransparentColor = True
  TransparentColorValue = 8794333
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Tlo: TImage
    Left = 0
    Top = 0
    Width = 444
    Height = 383
    AutoSize = True
    Transparent = True
    OnMouseDown = TloMouseDown
  end
  object czas: TLabel
    Left = 72
    Top = 306
    Width = 74
    Height = 15
    Alignment = taCenter
    AutoSize = False
    Caption = '00:00:00.000'
    Color = 33023
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentColor = False
    ParentFont = False
    Layout = tlCenter
  end
  object ipng: TImage
    Left = 8
    Top = 175
    Width = 200
    Height = 200
    Center = True
    Transparent = True
    OnMouseDown = TloMouseDown
  end
  object StartStop: TImage
    Left = 95
    Top = 125
    Width = 29
    Height = 44
    Cursor = crHandPoint
    Transparent = True
    OnClick = StartStopClick
    OnMouseEnter = StartStopMouseEnter
    OnMouseLeave = StartStopMouseLeave
  end
  object Reset: TImage
    Left = 12
    Top = 162
    Width = 32
    Height = 35
    Cursor = crHandPoint
    OnClick = ResetClick
    OnMouseEnter = ResetMouseEnter
    OnMouseLeave = ResetMouseLeave
  end
  object UsunZaznaczone: TImage
    Left = 229
    Top = 349
    Width = 66
    Height = 24
    Cursor = crHandPoint
    OnClick = UsunZaznaczoneClick
    OnMouseEnter = UsunZaznaczoneMouseEnter
    OnMouseLeave = UsunZaznaczoneMouseLeave
  end
  object UsunWszystkie: TImage
    Left = 300
    Top = 349
    Width = 66
    Height = 24
    Cursor = crHandPoint
    OnClick = UsunWszystkieClick
    OnMouseEnter = UsunWszystkieMouseEnter
    OnMouseLeave = UsunWszystkieMouseLeave
  end
  object Wyeksportuj: TImage
    Left = 370
    Top = 349
    Width = 66
    Height = 24
    Cursor = crHandPoint
    OnClick = WyeksportujClick
    OnMouseEnter = WyeksportujMouseEnter
    OnMouseLeave = WyeksportujMouseLeave
  end
  object Minimalizuj: TImage
    Left = 367
    Top = 160
    Width = 33
    Height = 25
    Cursor = crHandPoint
    OnClick = MinimalizujClick
    OnMouseEnter = MinimalizujMouseEnter
    OnMouseLeave = MinimalizujMouseLeave
  end
  object Zamknij: TImage
    Left = 400
    Top = 160
    Width = 34
    Height = 25
    Cursor = crHandPoint
    OnClick = ZamknijClick
    OnMouseEnter = ZamknijMouseEnter
    OnMouseLeave = ZamknijMouseLeave
  end
  object punkt: TImage
    Left = 102
    Top = 269
    Width = 12
    Height = 12
    Transparent = True
  end
  object Label1: TLabel
    Left = 232
    Top = 349
    Width = 62
    Height = 26
    Cursor = crHandPoint
    Alignment = taCenter
    AutoSize = False
    Caption = 'Delete'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clSilver
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    Layout = tlCenter
    Transparent = True
    OnClick = UsunZaznaczoneClick
    OnMouseEnter = UsunZaznaczoneMouseEnter
    OnMouseLeave = UsunZaznaczoneMouseLeave
  end
  object Label2: TLabel
    Left = 302
    Top = 349
    Width = 64
    Height = 26
    Cursor = crHandPoint
    Alignment = taCenter
    AutoSize = False
    Caption = 'Clear'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    Layout = tlCenter
    Transparent = True
    OnClick = UsunWszystkieClick
    OnMouseEnter = UsunWszystkieMouseEnter
    OnMouseLeave = UsunWszystkieMouseLeave
  end
  object Label3: TLabel
    Left = 372
    Top = 349
    Width = 64
    Height = 26
    Cursor = crHandPoint
    Alignment = taCenter
    AutoSize = False
    Caption = 'Save'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    Layout = tlCenter
    Transparent = True
    OnClick = WyeksportujClick
    OnMouseEnter = WyeksportujMouseEnter
    OnMouseLeave = WyeksportujMouseLeave
  end
  object Next: TImage
    Left = 173
    Top = 165
    Width = 32
    Height = 36
    Cursor = crHandPoint
    OnClick = NextClick
    OnMouseEnter = NextMouseEnter
    OnMouseLeave = NextMouseLeave
  end
  object czasy: TListView
    Left = 232
    Top = 198
    Width = 200
    Height = 145
    BorderStyle = bsNone
    Columns = <
      item
        Caption = '#'
        Width = 22
      end
      item
        Caption = 'Time'
        Width = 80
      end
      item
        Caption = 'Action'
        Width = 70
      end>
    GridLines = True
    ReadOnly = True
    RowSelect = True
    TabOrder = 0
    ViewStyle = vsReport
    OnSelectItem = czasySelectItem
  end
  object work: TTimer
    Enabled = False
    Interval = 10
    OnTimer = workTimer
  end
  object ZapisTXT: TSaveDialog
    DefaultExt = '.txt'
    Filter = 'Text (.txt)|*.txt'
  end
  object ZapisPM: TPopupMenu
    object SaveasText1: TMenuItem
      Caption = 'Save as Text...'
      OnClick = SaveasText1Click
    end
    object SaveasGraphic1: TMenuItem
      Caption = 'Save as Image...'
      OnClick = SaveasGraphic1Click
    end
  end
  object ZapisG: TSaveDialog
    DefaultExt = '.jpg'
    Filter = 'Image JPEG (*.jpg)|*.jpg'
  end
  object anim: TTimer
    Interval = 100
    OnTimer = animTimer
  end
  object Grafika: TDane
    OriginalSize = 0
    Ratio = '100%'
    Size = 0
    StoredItems = <
      item
        Compression = clMax
        Name = 'tlo'
        FileName = 'oknon.bmp'
      end
      item
        Compression = clNone
        Name = 'wskaz'
        FileName = 'ok.png'
      end
      item
        Name = 'punkt'
        FileName = 'a.png'
      end
      item
        Compression = clNone
        Name = 'min0'
        FileName = 'min0.png'
      end
      item
        Compression = clNone
        Name = 'min1'
        FileName = 'min1.png'
      end
      item
        Compression = clNone
        Name = 'zam1'
        FileName = 'zam.png'
      end
      item
        Compression = clNone
        Name = 'zam0'
        FileName = 'zam0.png'
      end
      item
        Compression = clNone
        Name = 'pa0'
        FileName = 'pa0.png'
      end
      item
        Compression = clNone
        Name = 'pa1'
        FileName = 'pa1.png'
      end
      item
        Compression = clNone
        Name = 'pb0'
        FileName = 'pb0.png'
      end
      item
        Compression = clNone
        Name = 'pb1'
        FileName = 'pb1.png'
      end
      item
        Compression = clNone
        Name = 'pc0'
        FileName = 'pc0.png'
      end
      item
        Compression = clNone
        Name = 'pc1'
        FileName = 'pc1.png'
      end
      item
        Compression = clNone
        Name = 's0'
        FileName = 's0.png'
      end
      item
        Compression = clNone
        Name = 's1'
        FileName = 's1.png'
      end
      item
        Compression = clNone
        Name = 'r0'
        FileName = 'r0.png'
      end
      item
        Compression = clNone
        Name = 'r1'
        FileName = 'r1.png'
      end
      item
        Compression = clNone
        Name = 'l0'
        FileName = 'l0.png'
      end
      item
        Compression = clNone
        Name = 'l1'
        FileName = 'l1.png'
      end>
  end
end
