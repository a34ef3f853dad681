// The exports' work once the user has chosen a file: read the list, build the file's bytes, and
// write them. The click handlers of the export menu add the save dialogs around these.
#pragma once

#include <string>

#include "log/LogTexts.h"
#include "platform/controls/ListView.h"

// The texts of List as they stand now, as views into its rows (valid while List is unchanged).
TLogTexts ReadLogTexts(TListView& List);

// The text export's file for the rows of List as they stand now: a header line of the three
// column captions, with two TABs before the last, then one line per row of its caption, time
// text and action word separated by single TABs. Every line, the last one included, ends with
// CR LF; there is nothing before the header and nothing after the last line.
std::string TextExportBytes(TListView& List);

// Creates the file Path, or empties an existing one, and writes the log of List as tab-separated
// text in one write. Throws EFCreateError ("Cannot create file "%s". %s") or EWriteError
// ("Stream write error"), the latter leaving the file as far as it was written.
void WriteLogText(TListView& List, const std::string& Path);

// Encodes the log's picture for a screen of Dpi dots per inch, then creates the file Path (or
// empties an existing one) and writes the JPEG in one write. A picture libjpeg refuses throws
// EJPEG before the file is touched.
void WriteLogPicture(const TLogTexts& Log, double Dpi, const std::string& Path);
