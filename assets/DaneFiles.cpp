#include "assets/DaneFiles.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/FormReader.h"
#include "platform/FormWriter.h"

void LoadStoreFiles(TDane& Store, const std::string& Folder, const TWarningSink& Warn) {
  TDaneItems& items = *Store.StoredItems();
  for (int i = 0; i < items.Count(); ++i) {
    TDaneItem& item = *items.Items(i);
    if (item.FileName().empty()) continue;
    const std::string path = Folder.empty() ? item.FileName() : Folder + "/" + item.FileName();
    // Only a file that is not there at all is passed over: the pictures may not have been drawn
    // yet. Anything else that stands in the way (a folder, no permission) is a real fault, and
    // opening the file reports it with the system's reason.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) {
      item.LoadContent(nullptr);
      if (Warn)
        Warn("warning: " + path + " does not exist; the item " + item.Name() + " is left empty");
      continue;
    }
    TFileStream file(path, fmOpenRead);
    // FileSize is a figure the store accepts only while it is being read, and LoadContent sets
    // it only at a compressing level; the file's size is recorded for every level.
    Store.SetState(csLoading);
    item.SetFileSize(static_cast<int32_t>(file.Size()));
    Store.ClearState(csLoading);
    item.LoadContent(&file);
  }
}

void FillStoresFromFiles(FormObject& Form, const std::string& Folder, const TWarningSink& Warn) {
  if (SameIdent(Form.ClassName, TDane::StaticClass().Name)) {
    TDane store(nullptr);
    ReadComponentProperties(store, Form);
    LoadStoreFiles(store, Folder, Warn);
    Form.Properties = WriteComponentObject(store).Properties;
  }
  for (FormObject& child : Form.Children) FillStoresFromFiles(child, Folder, Warn);
}
