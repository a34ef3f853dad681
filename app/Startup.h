// The program's start-up once its command line says to run: the application, its title, the
// main window from its embedded form description, and the event loop until the window closes.
#pragma once

#include <functional>

// Returns the exit status. Started, when given, runs once the application is up and before the
// main window is built: the start-up benchmark hooks its first-paint probe in there, so that what
// it measures is this start-up and no copy of it.
int RunMainWindow(int& Argc, char** Argv, const std::function<void()>& Started = {});
