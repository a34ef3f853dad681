// The log as tab-separated text, the bytes of the text export's file.
//
// The header holds the three column captions, with two TABs between the second and the third;
// each row holds its caption, time text and action word separated by single TABs. Every line,
// the last one included, ends with CR LF; there is nothing before the header and nothing after
// the last line. The texts are copied byte for byte.
#pragma once

#include <string>

#include "log/LogTexts.h"

std::string TextExportBytes(const TLogTexts& Log);
