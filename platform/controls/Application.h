// The application object: title, forms, the event loop and the default error display.
//
// Every event that a control fires runs through Dispatch, which catches what the handler
// throws and hands it to HandleException: the application shows the message and goes on, so no
// exception ever crosses Qt's event loop.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/Classes.h"
#include "platform/controls/Forms.h"

class QApplication;

class TApplication : public TComponent {
  VCL_CLASS(TApplication, TComponent)

 public:
  TApplication();
  ~TApplication() override;

  // Sets up the GUI (once per process): Qt, the fonts the forms name, the locale's settings.
  void Initialize();
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);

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
  // Shows the main form and runs the event loop until it is closed; returns the exit code.
  int Run();
  void Minimize();
  void Terminate();

  // Reads the user's locale settings again (the system announced a change).
  void LocaleChanged();

  // Runs an event handler, turning an exception into the default error display.
  void Dispatch(const std::function<void()>& Handler);
  // Shows the exception's message in a message box titled with the application's title, or
  // hands it to OnException when set.
  void HandleException(const std::exception& E);
  std::function<void(const std::string& Message)> OnException;

 private:
  std::string FTitle;
  TForm* FMainForm = nullptr;
  int FArgc = 1;
  char* FArgv[2] = {nullptr, nullptr};
  QApplication* FQtApp = nullptr;
  bool FOwnsQtApp = false;
};

// The one application object of the process.
TApplication& Application();
