// Memory about to be written in full, made present in one go.
#pragma once

#include <cstddef>

// Asks the system to back the whole pages of [Data, Data + Size) with memory now, ready to be
// written, rather than one page fault at a time as they are first written. Worth it for a large
// buffer that is about to be filled anyway: a virtual machine with shadowed page tables pays
// more than ten microseconds for each fault and about one for each page asked for together.
// Does nothing where the system cannot (before Linux 5.14, other systems); the memory works
// the same either way.
void PrefaultForWriting(void* Data, std::size_t Size);
