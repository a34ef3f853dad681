// The command line, the choice of window system, what is said when there is none, and Qt's own
// texts in the user's language.
#include <string>
#include <vector>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "platform/controls/Application.h"

namespace {

// Each row goes to ParseCommandLine behind a program name, as main would receive it, and both the
// action and the exact error text are compared. The refusals cover an unknown option, a stray
// argument and an option at the end without its value.
TEST(CommandLine, HelpVersionQtsOptionsAndNothingElse) {
  struct Case {
    std::vector<const char*> args;  // after the program's name
    TCommandLine::TAction action;
    std::string error;
  } cases[] = {
      {{}, TCommandLine::Run, ""},
      {{"--help"}, TCommandLine::Help, ""},
      {{"-h"}, TCommandLine::Help, ""},
      {{"--version"}, TCommandLine::Version, ""},
      {{"-v"}, TCommandLine::Version, ""},
      // Qt's options, alone, with a value, with "=", with one dash or two.
      {{"-platform", "xcb", "-reverse", "--display", ":1", "-style=fusion"}, TCommandLine::Run, ""},
      {{"-platform", "wayland", "--help"}, TCommandLine::Help, ""},
      // A value is taken as a value, whatever it looks like.
      {{"-qwindowtitle", "--version"}, TCommandLine::Run, ""},
      {{"--bogus"}, TCommandLine::Wrong, "unknown option --bogus"},
      {{"-platformx", "xcb"}, TCommandLine::Wrong, "unknown option -platformx"},
      {{"-style="}, TCommandLine::Wrong, "unknown option -style="},
      {{"notes.txt"}, TCommandLine::Wrong, "unexpected argument \"notes.txt\""},
      {{"-"}, TCommandLine::Wrong, "unexpected argument \"-\""},
      {{"-reverse", "-platform"}, TCommandLine::Wrong, "the option -platform needs a value"},
      // The first thing wrong is what is reported, even before a request for help.
      {{"--bogus", "--help"}, TCommandLine::Wrong, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"vintaro"};
    // The program's name already holds index 0, so for --bogus --help argc is 3 and the error must
    // name the argument at index 1.
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const TCommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    std::string text;
    // The label printed on a failure is each argument with a space before it; the row without
    // arguments has an empty one.
    for (const char* arg : c.args) (text += ' ') += arg;
    EXPECT_EQ(line.Action, c.action) << text;
    EXPECT_EQ(line.Error, c.error) << text;
  }
  EXPECT_EQ(VersionText(), "Vintaro 1.0.0.0\n");
  // rfind from position 0 can match only at the very start, so 0 means that the text begins with
  // this prefix; otherwise the result would be npos.
  EXPECT_EQ(UsageText().rfind("Usage: vintaro ", 0), 0u);
}

// Where the fallback applies, xcb is appended after a semicolon and options are kept:
// wayland:nodecorations becomes wayland:nodecorations;xcb. With nothing requested that takes a
// Wayland session outside GNOME and an X11 display; wayland asked for by name gets it in the rows
// for an X11 session and for GNOME too.
TEST(CommandLine, WaylandAloneGetsX11AsItsFallback) {
  struct Case {
    const char* name;
    std::string requested;
    bool waylandSession, gnome, x11;
    std::string platform;  // empty: Qt's own choice stands
  } cases[] = {
      {"a Wayland session with an X11 display", "", true, false, true, "wayland;xcb"},
      {"GNOME, where Qt takes X11 itself", "", true, true, true, ""},
      {"no X11 display to fall back on", "", true, false, false, ""},
      {"an X11 session", "", false, false, true, ""},
      {"Wayland asked for", "wayland", false, false, true, "wayland;xcb"},
      {"Wayland with options", "wayland:nodecorations", false, true, true,
       "wayland:nodecorations;xcb"},
      {"a list asked for stands", "wayland;offscreen", true, false, true, ""},
      {"X11 asked for", "xcb", true, false, true, ""},
      {"another Wayland plugin asked for", "wayland-egl", true, false, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlatformWithFallback(c.requested, c.waylandSession, c.gnome, c.x11), c.platform)
        << c.name;
}

// Qt's fatal text, the warnings before it and the two display variables must come down to one line
// and a status. Status 2 goes with a platform name that Qt does not have, 1 with a missing Wayland
// plugin or a display that cannot be reached. The plugins listed in the fatal text as xcb,
// offscreen, minimal are expected back sorted.
TEST(CommandLine, NoWindowSystemIsOneLineSayingWhy) {
  const std::string fatal =
      "This application failed to start because no Qt platform plugin could be initialized. "
      "Reinstalling the application may fix this problem.\n\nAvailable platform plugins are: "
      "xcb, offscreen, minimal.\n";
  const std::string foo = "Could not find the Qt platform plugin \"foo\" in \"\"";
  const std::string wayland = "Could not find the Qt platform plugin \"wayland\" in \"\"";
  // This plugin was found but did not load, unlike the two above, so the expected lines speak of
  // the display and not of an absent platform.
  const std::string xcb =
      "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.";
  struct Case {
    std::vector<std::string> warnings;
    std::string display, waylandDisplay;
    std::string line;
    int status;
  } cases[] = {
      {{foo},
       ":0",
       "",
       "there is no window system \"foo\" for Qt here (there are: minimal, offscreen, xcb)",
       2},
      {{wayland, xcb},
       "",
       "",
       "Qt's Wayland platform is not installed (Debian package qt6-wayland), and no X11 display "
       "can be reached",
       1},
      {{xcb},
       "",
       "",
       "there is no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set",
       1},
      {{xcb}, ":77", "", "no display can be reached (DISPLAY=:77)", 1},
      {{}, "", "wayland-9", "no display can be reached (WAYLAND_DISPLAY=wayland-9)", 1},
  };
  for (const Case& c : cases) {
    const TPlatformFailure failure =
        DescribePlatformFailure(fatal, c.warnings, c.display, c.waylandDisplay);
    EXPECT_EQ(failure.Line, c.line);
    EXPECT_EQ(failure.Status, c.status) << c.line;
  }
}

TEST(CommandLine, QtsOwnTextsSpeakTheUsersLanguage) {
  ASSERT_TRUE(Application().LoadToolkitTranslations("de_DE"))
      << "Qt's German translations (Debian package qt6-translations-l10n)";
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), "Datei&name:");
  // A language Qt has no texts for leaves them English; so does the English of the tests.
  EXPECT_FALSE(Application().LoadToolkitTranslations("en_US"));
  // The failed load must also have dropped the German texts loaded above, which leaves English for
  // tests that run later in this process.
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), "File &name:");
}

}  // namespace
