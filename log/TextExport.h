// The log as tab-separated text, the bytes of the text export's file.
//
// The header holds the three column captions, with two TABs between the second and the third;
// each row holds its caption, time text and action word separated by single TABs. Every line,
// the last one included, ends with CR LF; there is nothing before the header and nothing after
// the last line. The texts are copied byte for byte.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "log/LogTexts.h"

// Appends the header line, CR LF included, to Out.
void AppendTextHeader(std::string& Out, const std::array<std::string_view, 3>& Captions);
// Appends one row's line, CR LF included, to Out.
void AppendTextRow(std::string& Out, std::string_view Caption, std::string_view Time,
                   std::string_view Action);

// The whole file for Log.
std::string TextExportBytes(const TLogTexts& Log);
