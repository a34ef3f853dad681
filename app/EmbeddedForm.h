// The main window's binary form description, compiled from resources/ZelmorKod.dfm at build
// time and embedded in the executable.
#pragma once

#include <cstddef>

extern const unsigned char ZelmorKodForm[];
extern const std::size_t ZelmorKodFormSize;
