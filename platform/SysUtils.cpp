#include "platform/SysUtils.h"

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}
