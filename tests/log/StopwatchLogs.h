// Logs for the tests of the log's exports, over strings the test owns.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "log/LogTexts.h"

// A log over strings the test owns, as the list hands its texts to the export.
struct OwnedLog {
  std::array<std::string, 3> Captions{"No.", "Time", "Action"};
  std::vector<std::array<std::string, 3>> Rows;

  TLogTexts Texts() const {
    TLogTexts texts;
    for (int c = 0; c < 3; ++c) texts.Captions[c] = Captions[c];
    for (const auto& row : Rows) texts.Rows.push_back({row[0], row[1], row[2]});
    return texts;
  }
};

// RowCount rows as the stopwatch writes them: the running number, a time, an action word.
inline OwnedLog StopwatchLog(int RowCount) {
  static const char* const kActions[] = {"Start", "Next", "Stop"};
  OwnedLog log;
  for (int i = 0; i < RowCount; ++i) {
    char time[32];
    std::snprintf(time, sizeof time, "00:%02d:%02d.%03d", i / 60 % 60, i % 60, i * 37 % 1000);
    log.Rows.push_back({std::to_string(i + 1), time, kActions[i % 3]});
  }
  return log;
}
