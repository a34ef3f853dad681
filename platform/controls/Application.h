// The application object: title, forms, the event loop and the default error display.
//
// Every event that a control fires runs through Dispatch, which catches what the handler
// throws and hands it to HandleException: the application shows the message and goes on, so no
// exception ever crosses the event loop (Qt's, or the Win32 message loop of Run).
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Classes.h"
#include "platform/controls/Forms.h"

#ifndef VINTARO_WIN32
class QApplication;
class QTranslator;
#endif

class TApplication : public TComponent {
  VCL_CLASS(TApplication, TComponent)

 public:
  TApplication();
  ~TApplication() override;

  // Sets up the GUI (once per process): Qt, the fonts the forms name, the locale's settings
  // and Qt's own translations. The second form hands Qt the program's command line (which
  // must outlive the application) for its standard options. Where no window system can be
  // reached, or the platform asked for does not exist, it says so in one line on standard
  // error and ends the process (status 1, or 2 for a platform that does not exist).
  void Initialize();
  void Initialize(int& Argc, char** Argv);
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  // The base name of the desktop entry that launches the program ("org.vintaro.vintaro" for
  // org.vintaro.vintaro.desktop): by it the window system gives the windows the launcher's icon
  // and name (on Wayland, it is the windows' app id).
  void SetDesktopId(const std::string& Value);

  // Creates a form of class T owned by the application, stores it in Reference before its
  // description is read (handlers may use it from OnCreate on), reads the description and runs
  // OnCreate. The first form created is the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = nullptr;
    T* form = new T(this);
    Reference = form;
    if (!FMainForm) FMainForm = form;
    form->InitFromResource();
  }

  TForm* MainForm() const { return FMainForm; }
  // For a start-up that creates the main form and runs at once: the main form, when it has a
  // colour key, goes to the window system as soon as its own properties are read, while its
  // controls are built and OnCreate runs, with nothing drawn in it until Run shows it. Only
  // the Qt back end does so on X11 and Wayland; off by default.
  bool ShowMainFormWhileBuilt = false;
  // A form that goes away is no longer the main form; the next one created becomes it.
  void FormDestroyed(const TForm* Form) {
    if (FMainForm == Form) FMainForm = nullptr;
  }
  // Shows the main form and runs the event loop until it is closed; returns the exit code.
  int Run();
  void Minimize();
  void Terminate();

  // Reads the user's locale settings again (the system announced a change).
  void LocaleChanged();
  // Makes Qt's own texts (its dialogs' labels and buttons) those of the language of LocaleName
  // ("de_DE"), replacing the ones loaded before; false, and Qt's English, where Qt has none.
  // Initialize loads the user's.
  bool LoadToolkitTranslations(const std::string& LocaleName);
  // Gives every window the executable's icon, from the pictures under the resource path
  // :/icon/ (one per size); without them, the platform's default. Initialize calls it. (On X11
  // the windows take it one by one: the forms after their first frame, the dialogs as they open.)
  void SetIconFromResource();

  // Runs an event handler, turning an exception into the default error display.
  void Dispatch(const std::function<void()>& Handler);
  // Shows the exception's message in a message box titled with the application's title, or
  // hands it to OnException when set.
  void HandleException(const std::exception& E);
  std::function<void(const std::string& Message)> OnException;

 private:
  // The default error display: Message in a message box titled with the application's title.
  void ShowError(const std::string& Message);

  std::string FTitle;
  TForm* FMainForm = nullptr;
#ifndef VINTARO_WIN32
  int FArgc = 1;
  char* FArgv[2] = {nullptr, nullptr};
  int* FQtArgc = &FArgc;
  char** FQtArgv = FArgv;
  QApplication* FQtApp = nullptr;
  QTranslator* FTranslator = nullptr;
  bool FOwnsQtApp = false;
#endif
};

// The one application object of the process.
TApplication& Application();

#ifndef VINTARO_WIN32
// What to say, in one line, and the exit status, when Qt found no window system it could use:
// from Qt's fatal message (which lists the platforms there are), the warnings it gave on the
// way, and the display variables. A platform that does not exist at all is bad input (2).
struct TPlatformFailure {
  std::string Line;
  int Status;
};
TPlatformFailure DescribePlatformFailure(const std::string& Fatal,
                                         const std::vector<std::string>& Warnings,
                                         const std::string& Display,
                                         const std::string& WaylandDisplay);

#endif

// What a command-line argument is to the GUI toolkit: one of its standard options, alone or
// followed by a value, or nothing it knows. Both "-name" and "--name" are Qt's options; the
// Win32 back end has none.
enum class TToolkitOption { Unknown, Flag, WithValue };
TToolkitOption ToolkitOption(std::string_view Argument);

#ifndef VINTARO_WIN32
// The window system Qt is to use, from its -platform option or QT_QPA_PLATFORM (Requested;
// empty for none) and the session's environment: where Qt's Wayland platform alone would be
// used, X11 follows it as a fallback when an X11 display is there, so that a system without
// Qt's Wayland plugin still shows the window through XWayland. Empty: leave Qt's choice alone.
std::string PlatformWithFallback(const std::string& Requested, bool WaylandSession,
                                 bool GnomeDesktop, bool HaveX11Display);
#endif
