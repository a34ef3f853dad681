// File dialogs.
#pragma once

#include <string>

#include "platform/Classes.h"

// When false, the save dialogs are the classic file dialog (Qt's own, the same on every
// desktop) rather than the desktop's native one. The main window switches it off at creation.
inline bool UseLatestCommonDialogs = true;

// The save-file dialog, modal over the active window.
//
// Filter is a list of "description|patterns" pairs joined by "|" ("Text (.txt)|*.txt"); several
// patterns of one entry are separated by ";". DefaultExt (".txt" or "txt") is added to a name
// typed without an extension. FileName is the path the user confirmed last: the next Execute
// proposes it (folder and name), and a cancelled dialog leaves it as it was. An existing file is
// chosen without a question; replacing it is the caller's business.
class TSaveDialog : public TComponent {
  VCL_CLASS(TSaveDialog, TComponent)

 public:
  explicit TSaveDialog(TComponent* AOwner) : TComponent(AOwner) {}

  const std::string& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const std::string& Value) { FDefaultExt = Value; }
  const std::string& Filter() const { return FFilter; }
  void SetFilter(const std::string& Value) { FFilter = Value; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }

  // Shows the dialog and waits for the user: true with FileName set to the full path chosen,
  // false when cancelled. Timers and repaints go on meanwhile.
  bool Execute();

 private:
  std::string FDefaultExt;
  std::string FFilter;
  std::string FFileName;
  std::string FTitle;
};

// Path with DefaultExt (".txt" or "txt") added when its file name has no extension, unless it
// names an existing path that is not a regular file (such as a device or a FIFO).
std::string WithDefaultExt(const std::string& Path, const std::string& DefaultExt);

// Filter in Qt's form: one "description (patterns)" entry per pair, patterns separated by spaces.
std::string QtNameFilters(const std::string& Filter);

// Filter in the form of the Windows file dialogs: each description and its patterns ended by a
// NUL, and one more NUL after the last pair ("Text (.txt)\0*.txt\0\0"); empty for an empty
// filter. A description without patterns, an empty part or a NUL inside throws Exception
// naming the filter, as Windows would silently end the list there.
std::string WindowsFilter(const std::string& Filter);

// What the user is told when the Windows save dialog fails rather than being cancelled: Code
// (CommDlgExtendedError's value) in hexadecimal with Windows' name for it.
std::string FileDialogErrorMessage(unsigned long Code);
