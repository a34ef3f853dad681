// Filling asset stores from files, as the form compiler does when it turns the window's text
// form into the binary form the executable carries.
//
// The text form names each item's file (FileName) and level (Compression); the bytes come from
// the files in the folder of the form description, loaded through the item's own LoadContent so
// that they are stored exactly as the item would store them at run time. zlib compresses the
// same bytes at the same level to the same stream, so the output is the same on every build.
#pragma once

#include <functional>
#include <string>

#include "assets/Dane.h"
#include "platform/FormTree.h"

// Receives a warning: one line of text, without a line break.
using TWarningSink = std::function<void(const std::string& Message)>;

// Loads into each item of Store that names a file the bytes of Folder/FileName, and records
// the file's size as the item's FileSize. An item whose file does not exist is left empty and
// reported to Warn; a file that exists but cannot be read throws (EFOpenError, EReadError).
void LoadStoreFiles(TDane& Store, const std::string& Folder, const TWarningSink& Warn);

// Does the same for every object of class TDane in Form: reads its properties into a store,
// loads the files, and puts the store's properties, as its writer writes them, in their place.
void FillStoresFromFiles(FormObject& Form, const std::string& Folder, const TWarningSink& Warn);
