// Text handling that needs the Unicode character tables, which the toolkit carries.
#pragma once

#include <string_view>

// True when A and B, both UTF-8, are the same text with the case of every letter ignored, one
// character at a time ("Łódź" and "ŁÓDŹ", the Kelvin sign and "k"). Where either is not UTF-8,
// they are the same only as bytes with the ASCII letters folded (SameIdent): such bytes stand
// for no characters whose case could be told.
bool SameTextIgnoringCase(std::string_view A, std::string_view B);
