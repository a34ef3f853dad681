// The program's command line: --help and --version, and the GUI toolkit's own standard options,
// which go on to the toolkit untouched. Nothing else is read from it.
#pragma once

#include <string>

struct TCommandLine {
  enum TAction { Run, Help, Version, Wrong } Action = Run;
  std::string Error;  // for Wrong: what is wrong, in one line
};

TCommandLine ParseCommandLine(int argc, const char* const* argv);

// The text --help prints, ending in a newline.
std::string UsageText();
// The text --version prints: the name and the version, and a newline.
std::string VersionText();
