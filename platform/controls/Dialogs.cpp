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

const TClassInfo& TSaveDialog::StaticClass() {
  static const TClassInfo info =
      BuildClassInfo<TSaveDialog, TComponent>("TSaveDialog", [](auto& c) {
        c.String("DefaultExt", &TSaveDialog::DefaultExt, &TSaveDialog::SetDefaultExt, "");
        c.String("FileName", &TSaveDialog::FileName, &TSaveDialog::SetFileName, "");
        c.String("Filter", &TSaveDialog::Filter, &TSaveDialog::SetFilter, "");
        c.String("Title", &TSaveDialog::Title, &TSaveDialog::SetTitle, "");
      });
  return info;
}

std::string QtNameFilters(const std::string& Filter) {
  std::string result;
  size_t start = 0;
  while (start < Filter.size()) {
    const size_t bar = Filter.find('|', start);
    const std::string description = Filter.substr(start, bar - start);
    std::string patterns;
    if (bar != std::string::npos) {
      const size_t end = Filter.find('|', bar + 1);
      patterns = Filter.substr(bar + 1, end == std::string::npos ? end : end - bar - 1);
      start = end == std::string::npos ? Filter.size() : end + 1;
    } else {
      start = Filter.size();
    }
    for (char& c : patterns)
      if (c == ';') c = ' ';
    if (!result.empty()) result += ";;";
    result += description + " (" + patterns + ")";
  }
  return result;
}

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
  if (!UseLatestCommonDialogs) GiveApplicationIcon(dialog);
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
