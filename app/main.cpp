// The command line: help, the version, a wrong option, or the main window (app/Startup.h).
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
  const TCommandLine line = ParseCommandLine(argc, argv);
  switch (line.Action) {
    case TCommandLine::Help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case TCommandLine::Version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case TCommandLine::Wrong:
      std::fprintf(stderr, "vintaro: %s\n%s", line.Error.c_str(), UsageText().c_str());
      return 2;
    case TCommandLine::Run:
      break;
  }
  return RunMainWindow(argc, argv);
}
