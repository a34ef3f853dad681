#include "platform/controls/Application.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLocale>
#include <QMessageBox>
#include <QWidget>

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

namespace {

// The faces the forms name. Debian's fonts-wine carries a Tahoma-compatible face outside
// fontconfig's path; "Arial" resolves through fontconfig to fonts-liberation.
void RegisterFonts() {
  if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) return;
  for (const char* path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
    if (QFile::exists(QString::fromLatin1(path))) QFontDatabase::addApplicationFont(QString::fromLatin1(path));
}

// The user's decimal and time separators, where each is one plain character.
void ReadLocaleSettings() {
  const QLocale locale = QLocale::system();
  const QString decimal = locale.decimalPoint();
  if (decimal.size() == 1 && decimal[0].unicode() < 128)
    FormatSettings().DecimalSeparator = static_cast<char>(decimal[0].unicode());
  FormatSettings().TimeSeparator = TimeSeparatorOf(locale.timeFormat(QLocale::LongFormat).toStdString());
}

}  // namespace

const TClassInfo& TApplication::StaticClass() {
  static const TClassInfo info =
      BuildClassInfo<TApplication, TComponent>("TApplication", [](auto&) {});
  return info;
}

TApplication::TApplication() : TComponent(nullptr) {
  static char name[] = "vintaro";
  FArgv[0] = name;
}

TApplication::~TApplication() {
  // Forms and their widgets go before Qt itself.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  if (FOwnsQtApp) delete FQtApp;
}

void TApplication::Initialize() {
  // The window's repaints are small (a 74 x 15 read-out a hundred times a second). On X11,
  // sending such pieces through shared memory costs a completion event and a wake-up of Qt's
  // event thread per frame, a third of the CPU the stopwatch uses while it runs; plain image
  // requests cost far less at this size. A user's own setting of the variable wins.
  if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  if (!QApplication::instance()) {
    FQtApp = new QApplication(FArgc, FArgv);
    FOwnsQtApp = true;
  } else {
    FQtApp = qobject_cast<QApplication*>(QApplication::instance());
  }
  QApplication::setQuitOnLastWindowClosed(true);
  RegisterFonts();
  ReadLocaleSettings();
}

void TApplication::SetTitle(const std::string& Value) {
  FTitle = Value;
  QApplication::setApplicationName(QString::fromStdString(Value));
  QApplication::setApplicationDisplayName(QString::fromStdString(Value));
}

int TApplication::Run() {
  if (!FMainForm) return 0;
  FMainForm->Show();
  return QApplication::exec();
}

void TApplication::Minimize() {
  if (FMainForm) FMainForm->Minimize();
}

void TApplication::Terminate() { QApplication::quit(); }

void TApplication::LocaleChanged() { ReadLocaleSettings(); }

void TApplication::Dispatch(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

void TApplication::HandleException(const std::exception& E) {
  const auto* ours = dynamic_cast<const Exception*>(&E);
  const std::string message = ours ? ours->Message() : std::string(E.what());
  if (OnException) {
    OnException(message);
    return;
  }
  QWidget* parent = FMainForm ? FMainForm->Widget() : nullptr;
  QMessageBox::critical(parent, QString::fromStdString(FTitle), QString::fromStdString(message));
}

TApplication& Application() {
  static TApplication* application = new TApplication();  // lives to the end of the process
  return *application;
}
