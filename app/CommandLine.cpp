/*
 * Reduces the command line to one action for main, read from left to right, where the first
 * argument that settles the matter wins. With "--help --bogus" the help is shown, while "--bogus
 * --help" is an error.
 */
#include "app/CommandLine.h"

#include <string_view>

#include "platform/controls/Application.h"

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
  TCommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return {TCommandLine::Help, {}};
    if (arg == "--version" || arg == "-v") return {TCommandLine::Version, {}};
    switch (ToolkitOption(arg)) {
      case TToolkitOption::Flag:
        continue;
      case TToolkitOption::WithValue:
        // The value is stepped over unread, so even "--help" counts as one here. When the option
        // comes last, ++i reaches argc and the line is wrong.
        if (++i < argc) continue;
        return {TCommandLine::Wrong, "the option " + std::string(arg) + " needs a value"};
      case TToolkitOption::Unknown:
        break;
    }
    // The size test keeps arg[0] from being read in an empty argument, and makes a lone "-" an
    // unexpected argument.
    return {TCommandLine::Wrong, arg.size() > 1 && arg[0] == '-'
                                     ? "unknown option " + std::string(arg)
                                     : "unexpected argument \"" + std::string(arg) + "\""};
  }
  return line;
}

std::string UsageText() {
  return "Usage: vintaro [--help] [--version] [QT-OPTION...]\n"
         "A desktop stopwatch: a figure holding a sixty-second dial, with a log of the times\n"
         "taken that can be saved as text or as a picture.\n"
         "\n"
         "  -h, --help      show this help and exit\n"
         "  -v, --version   show the version and exit\n"
         "\n"
         "Qt's standard options work too, such as -platform xcb, -platform wayland,\n"
         "-display :1 and -style fusion.\n";
}

std::string VersionText() {
  return std::string(VINTARO_NAME) + " " + VINTARO_VERSION + "\n";
}
