// A main window built from the embedded form description, as at start-up, with a counter the
// test sets and the default error display captured.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ZelmorKod.h"
#include "platform/PerformanceCounter.h"
#include "platform/SysUtils.h"
#include "platform/controls/Application.h"

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FormatSettings().TimeSeparator = ':';
    SetPerformanceCounterOverride([this] { return Now; }, Frequency);
    Application().OnException = [this](const std::string& m) { Shown.push_back(m); };
    StartCount = 0;
    CounterPeriod = 0;
    ElapsedDays = 0;
    CurrentTimeText.clear();
    Application().CreateForm(ZelmorOkno);
    Window = ZelmorOkno;
  }

  void TearDown() override {
    delete Window;
    ZelmorOkno = nullptr;
    Application().OnException = nullptr;
    SetPerformanceCounterOverride({}, 0);
  }

  // The rows of the log as "number|time|action".
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    TListItems& items = Window->czasy->Items();
    for (int i = 0; i < items.Count(); ++i) {
      const TListItem* row = items.Item(i);
      std::string text(row->Caption());
      for (int sub = 0; sub < row->SubItemCount(); ++sub) (text += '|') += row->SubItem(sub);
      rows.push_back(text);
    }
    return rows;
  }

  // The counter runs at 10 000 ticks per second: one tick is 0.1 ms.
  static constexpr int64_t Frequency = 10000;
  int64_t Now = 1000000;
  TZelmorOkno* Window = nullptr;
  std::vector<std::string> Shown;
};
