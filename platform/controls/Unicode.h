// Text handling that needs the system's character tables: Qt's on Linux, Windows' own there.
#pragma once

#include <string_view>

// On Linux: true when A and B, both UTF-8, are the same text with the case of every letter
// ignored, one character at a time ("Łódź" and "ŁÓDŹ", the Kelvin sign and "k"). Where either is
// not UTF-8, they are the same only as bytes with the ASCII letters folded (SameIdent): such bytes
// stand for no characters whose case could be told.
// On Windows, where texts are in the ANSI code page: CompareStringA under the user's locale with
// NORM_IGNORECASE, as every other program there compares names.
bool SameTextIgnoringCase(std::string_view A, std::string_view B);
