#include "app/ZelmorKod.h"

#include "platform/SysUtils.h"
#include "platform/controls/Dialogs.h"

TZelmorOkno* ZelmorOkno = nullptr;

const TClassInfo& TZelmorOkno::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TZelmorOkno, TForm>("TZelmorOkno", [](auto& c) {
    c.Method("FormCreate", &TZelmorOkno::FormCreate);
  });
  return info;
}

void TZelmorOkno::FormCreate(TObject*) {
  // The save dialogs are the classic ones, the same on every desktop.
  UseLatestCommonDialogs = false;
  SetDoubleBuffered(true);
  // Numbers turned into text use a point, whatever the user's locale says.
  FormatSettings().DecimalSeparator = '.';
}
