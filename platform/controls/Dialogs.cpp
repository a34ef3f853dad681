// The save dialog over Qt: QFileDialog.
#include "platform/controls/Dialogs.h"

#include <string_view>
#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "platform/controls/ResourceIcon.h"

bool TSaveDialog::Execute() {
  QFileDialog dialog(QApplication::activeWindow(), QString::fromLatin1(FTitle));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QFileDialog::Options options =
      QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails;
  if (!UseLatestCommonDialogs) options |= QFileDialog::DontUseNativeDialog;
  dialog.setOptions(options);
  if (!FFilter.empty()) dialog.setNameFilter(QString::fromLatin1(QtNameFilters(FFilter)));
  if (!FFileName.empty()) {
    const QFileInfo last(QFile::decodeName(QByteArray::fromStdString(FFileName)));
    dialog.setDirectory(last.absolutePath());
    dialog.selectFile(last.fileName());
  }
  // Qt's own dialog is a window of the program's (a desktop's native one is not).
  if (!UseLatestCommonDialogs) GiveApplicationIconOnceShown(dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  FFileName = WithDefaultExt(QFile::encodeName(chosen.front()).toStdString(), FDefaultExt);
  return true;
}

std::string WithDefaultExt(const std::string& Path, const std::string& DefaultExt) {
  const std::string ext =
      !DefaultExt.empty() && DefaultExt[0] == '.' ? DefaultExt.substr(1) : DefaultExt;
  if (ext.empty()) return Path;
  // Only the name counts: a dot in a folder's name does not give the file an extension.
  const size_t slash = Path.rfind('/');
  const std::string_view name =
      std::string_view(Path).substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.empty() || name.find('.') != std::string_view::npos) return Path;
  // An existing path that is not a regular file (a device, a FIFO) is taken as typed: a file
  // of the typed name is not, so "notes" never replaces an existing "notes".
  struct stat st;
  if (::stat(Path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Path;
  return Path + "." + ext;
}
