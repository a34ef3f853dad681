#include "platform/controls/Application.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <QWidget>

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "platform/controls/ResourceIcon.h"
#include "platform/controls/WindowSystem.h"

namespace {

// The faces the forms name. Debian's fonts-wine carries a Tahoma-compatible face outside
// fontconfig's path; "Arial" resolves through fontconfig to fonts-liberation.
void RegisterFonts() {
  if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) return;
  for (const char* path :
       {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
    if (QFile::exists(QString::fromLatin1(path)))
      QFontDatabase::addApplicationFont(QString::fromLatin1(path));
}

// The user's decimal and time separators, where each is one plain character.
void ReadLocaleSettings() {
  const QLocale locale = QLocale::system();
  const QString decimal = locale.decimalPoint();
  if (decimal.size() == 1 && decimal[0].unicode() < 128)
    FormatSettings().DecimalSeparator = static_cast<char>(decimal[0].unicode());
  FormatSettings().TimeSeparator =
      TimeSeparatorOf(locale.timeFormat(QLocale::LongFormat).toStdString());
}

// While Qt looks for its window system: its warnings about platforms it could not use are kept,
// and its fatal error when none could be used becomes one line that says why, and the end of
// the process.
struct TPlatformSearch {
  static inline QtMessageHandler Previous = nullptr;
  static inline QStringList Warnings;

  static void Handle(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
    const bool aboutPlatform = Context.category && std::strncmp(Context.category, "qt.qpa", 6) == 0;
    if (Type == QtFatalMsg && Message.contains(QLatin1String("no Qt platform plugin")))
      Fail(Message);
    if (aboutPlatform && Type != QtDebugMsg) {
      Warnings << Message;
      return;
    }
    if (Previous) Previous(Type, Context, Message);
  }

  [[noreturn]] static void Fail(const QString& Fatal) {
    std::vector<std::string> warnings;
    for (const QString& warning : Warnings) warnings.push_back(warning.toStdString());
    const TPlatformFailure failure = DescribePlatformFailure(
        Fatal.toStdString(), warnings, qEnvironmentVariable("DISPLAY").toStdString(),
        qEnvironmentVariable("WAYLAND_DISPLAY").toStdString());
    std::fprintf(stderr, "vintaro: %s\n", failure.Line.c_str());
    std::fflush(stderr);
    std::_Exit(failure.Status);
  }
};

// The platform asked for on the command line (-platform NAME), or empty.
std::string PlatformArgument(int Argc, char** Argv, int* Index) {
  for (int i = 1; i + 1 < Argc; ++i)
    if (std::strcmp(Argv[i], "-platform") == 0 || std::strcmp(Argv[i], "--platform") == 0) {
      *Index = i + 1;
      return Argv[i + 1];
    }
  return {};
}

}  // namespace

TPlatformFailure DescribePlatformFailure(const std::string& Fatal,
                                         const std::vector<std::string>& Warnings,
                                         const std::string& Display,
                                         const std::string& WaylandDisplay) {
  // Qt ends its message with "Available platform plugins are: a, b, c."
  QStringList available = QString::fromStdString(Fatal)
                              .section(QLatin1String("Available platform plugins are: "), 1)
                              .trimmed()
                              .remove(QLatin1Char('.'))
                              .split(QLatin1String(", "), Qt::SkipEmptyParts);
  available.sort();
  // The first platform asked for that is not there at all.
  std::string missing;
  const std::string notFound = "Could not find the Qt platform plugin \"";
  for (const std::string& warning : Warnings)
    if (missing.empty() && warning.rfind(notFound, 0) == 0)
      missing =
          warning.substr(notFound.size(), warning.find('"', notFound.size()) - notFound.size());
  if (missing.rfind("wayland", 0) == 0)
    return {
        "Qt's Wayland platform is not installed (Debian package qt6-wayland), and no X11 "
        "display can be reached",
        1};
  if (!missing.empty())
    return {"there is no window system \"" + missing + "\" for Qt here (there are: " +
                available.join(QLatin1String(", ")).toStdString() + ")",
            2};
  if (Display.empty() && WaylandDisplay.empty())
    return {"there is no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set",
            1};
  return {"no display can be reached (" +
              (Display.empty() ? "WAYLAND_DISPLAY=" + WaylandDisplay : "DISPLAY=" + Display) + ")",
          1};
}

TToolkitOption ToolkitOption(std::string_view Argument) {
  // Qt's standard options (QGuiApplication's and QApplication's, and the X11 platform's).
  static constexpr std::string_view withValue[] = {
      "platform",        "platformpluginpath", "platformtheme", "plugin",
      "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
      "display",         "geometry",           "name",          "style",
      "stylesheet"};
  static constexpr std::string_view flags[] = {"reverse", "widgetcount", "nograb", "dograb"};
  static constexpr std::string_view joined[] = {"style=", "stylesheet=", "qmljsdebugger="};
  if (Argument.size() < 2 || Argument[0] != '-') return TToolkitOption::Unknown;
  std::string_view name = Argument.substr(Argument[1] == '-' ? 2 : 1);
  for (std::string_view option : withValue)
    if (name == option) return TToolkitOption::WithValue;
  for (std::string_view option : flags)
    if (name == option) return TToolkitOption::Flag;
  for (std::string_view option : joined)
    if (name.size() > option.size() && name.substr(0, option.size()) == option)
      return TToolkitOption::Flag;
  return TToolkitOption::Unknown;
}

std::string PlatformWithFallback(const std::string& Requested, bool WaylandSession,
                                 bool GnomeDesktop, bool HaveX11Display) {
  // Qt itself takes Wayland in a Wayland session, but not on GNOME, where it takes X11.
  const bool waylandAlone = Requested.empty()
                                ? WaylandSession && !GnomeDesktop
                                : Requested == "wayland" || Requested.rfind("wayland:", 0) == 0;
  if (!waylandAlone || !HaveX11Display) return {};
  return (Requested.empty() ? std::string("wayland") : Requested) + ";xcb";
}

TApplication::TApplication() : TComponent(nullptr) {
  static char name[] = "vintaro";
  FArgv[0] = name;
}

TApplication::~TApplication() {
  // Forms and their widgets go before Qt itself.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  delete FTranslator;
  if (FOwnsQtApp) delete FQtApp;
}

void TApplication::Initialize(int& Argc, char** Argv) {
  FQtArgc = &Argc;
  FQtArgv = Argv;
  // Where Qt would use Wayland alone, X11 is its fallback (see PlatformWithFallback).
  int index = 0;
  const std::string argument = PlatformArgument(Argc, Argv, &index);
  const QString desktop = (qEnvironmentVariable("XDG_CURRENT_DESKTOP") + QLatin1Char(':') +
                           qEnvironmentVariable("XDG_SESSION_DESKTOP"))
                              .toLower();
  const std::string platform = PlatformWithFallback(
      argument.empty() ? qEnvironmentVariable("QT_QPA_PLATFORM").toStdString() : argument,
      qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"),
      desktop.contains(QLatin1String("gnome")), !qEnvironmentVariableIsEmpty("DISPLAY"));
  if (!platform.empty()) {
    if (index > 0) {
      static std::string value;  // outlives Qt, which keeps Argv
      value = platform;
      Argv[index] = value.data();
    } else {
      qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
    }
  }
  Initialize();
}

void TApplication::Initialize() {
  // The window's repaints are small (a 74 x 15 read-out a hundred times a second). On X11,
  // sending such pieces through shared memory costs a completion event and a wake-up of Qt's
  // event thread per frame, a third of the CPU the stopwatch uses while it runs; plain image
  // requests cost far less at this size. A user's own setting of the variable wins.
  if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  // Qt's own event loop rather than GLib's: a tenth less CPU for a window woken a hundred times
  // a second. Nothing here needs GLib's loop: the dialogs and menus are Qt's own.
  if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  if (!QApplication::instance()) {
    TPlatformSearch::Previous = qInstallMessageHandler(&TPlatformSearch::Handle);
    FQtApp = new QApplication(*FQtArgc, FQtArgv);
    qInstallMessageHandler(TPlatformSearch::Previous);
    // What Qt said on the way to a window system it could use is of no more interest.
    TPlatformSearch::Warnings.clear();
    FOwnsQtApp = true;
  } else {
    FQtApp = qobject_cast<QApplication*>(QApplication::instance());
  }
  // Qt sets up its bridge to screen readers (AT-SPI: a connection to the session bus, made on
  // a thread of its own while this one waits, and a question to the bus) the first time
  // anything asks whether accessibility is on. Asked here, before the window is built, it
  // costs about 3 ms of the start; left to the first control that asks, in the middle of
  // building the window, the build took about 6 ms longer (30 alternating starts of each
  // under Xvfb, each with a session bus of its own).
  QAccessible::isActive();
  // The window's first showing asks whether windows are composed; the display server answers
  // meanwhile.
  AskAheadWhetherWindowsComposited();
  QApplication::setQuitOnLastWindowClosed(true);
  RegisterFonts();
  ReadLocaleSettings();
  LoadToolkitTranslations(QLocale::system().name().toStdString());
  SetIconFromResource();
}

void TApplication::SetIconFromResource() {
  // The executable's icon: one picture per size under :/icon/, each window's icon unless it
  // sets its own.
  SetApplicationIcon();
}

bool TApplication::LoadToolkitTranslations(const std::string& LocaleName) {
  if (FTranslator) QCoreApplication::removeTranslator(FTranslator);
  delete FTranslator;
  FTranslator = new QTranslator();
  if (FTranslator->load(QLocale(QString::fromStdString(LocaleName)), QStringLiteral("qt"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(FTranslator))
    return true;
  delete FTranslator;
  FTranslator = nullptr;
  return false;
}

void TApplication::SetTitle(const std::string& Value) {
  FTitle = Value;
  QApplication::setApplicationName(QString::fromStdString(Value));
  QApplication::setApplicationDisplayName(QString::fromStdString(Value));
}

void TApplication::SetDesktopId(const std::string& Value) {
  QApplication::setDesktopFileName(QString::fromStdString(Value));
}

int TApplication::Run() {
  if (!FMainForm) return 0;
  FMainForm->Show();
  return QApplication::exec();
}

void TApplication::Minimize() {
  if (FMainForm) FMainForm->Minimize();
}

void TApplication::Terminate() {
  QApplication::quit();
}

void TApplication::LocaleChanged() {
  ReadLocaleSettings();
}

void TApplication::ShowError(const std::string& Message) {
  QWidget* parent = FMainForm ? FMainForm->Widget() : nullptr;
  // QMessageBox::critical's box, made here so that it gets the program's icon once shown.
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(FTitle),
                  QString::fromStdString(Message), QMessageBox::Ok, parent);
  box.setDefaultButton(QMessageBox::Ok);
  GiveApplicationIconOnceShown(box);
  box.exec();
}
