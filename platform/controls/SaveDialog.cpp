// The save dialog's properties, the same for every back end.
#include <string>

#include "platform/controls/Dialogs.h"

const TClassInfo& TSaveDialog::StaticClass() {
  // The static is initialised on the first call alone, so the lambda registers the four string
  // properties once and every caller gets a reference to the same object.
  static const TClassInfo info =
      BuildClassInfo<TSaveDialog, TComponent>("TSaveDialog", [](auto& c) {
        c.String("DefaultExt", &TSaveDialog::DefaultExt, &TSaveDialog::SetDefaultExt, "");
        c.String("FileName", &TSaveDialog::FileName, &TSaveDialog::SetFileName, "");
        c.String("Filter", &TSaveDialog::Filter, &TSaveDialog::SetFilter, "");
        c.String("Title", &TSaveDialog::Title, &TSaveDialog::SetTitle, "");
      });
  return info;
}
