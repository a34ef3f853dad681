// The save dialog over the system's classic save dialog (GetSaveFileNameA).
#include "platform/controls/Dialogs.h"

// <commdlg.h> needs the types of <windows.h> before it.
// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include <algorithm>
#include <vector>

#include "platform/Exceptions.h"

bool TSaveDialog::Execute() {
  // Checked before anything is shown: a filter Windows would cut short is the program's error.
  const std::string filter = WindowsFilter(FFilter);
  if (FFileName.find('\0') != std::string::npos)
    throw Exception("The save dialog cannot propose a file name with a NUL character in it");
  // The name field proposes the path confirmed last: the dialog opens in its folder with its
  // name. The buffer takes the longest path the dialog gives back.
  std::vector<char> file(std::max<size_t>(32768, FFileName.size() + 1), '\0');
  FFileName.copy(file.data(), FFileName.size());
  const std::string ext =
      !FDefaultExt.empty() && FDefaultExt[0] == '.' ? FDefaultExt.substr(1) : FDefaultExt;

  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = FTitle.empty() ? nullptr : FTitle.c_str();
  dialog.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  // No question before an existing file is chosen (no OFN_OVERWRITEPROMPT): replacing it is
  // the caller's business. Nor is a name in a folder that does not exist refused here (no
  // OFN_PATHMUSTEXIST): the caller's own message tells of it, as the Qt dialog leaves it to.
  dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY;
  if (GetSaveFileNameA(&dialog)) {
    FFileName = file.data();
    return true;
  }
  // Cancelled, or the dialog could not be shown: a failure is not a cancel.
  if (const DWORD error = CommDlgExtendedError()) throw Exception(FileDialogErrorMessage(error));
  return false;
}
