// The core's Windows calls, as the program meets them under Windows (or Wine): the performance
// counter, the user's time separator, the comparison of names, and the system's error texts.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/PerformanceCounter.h"
#include "platform/SysUtils.h"
#include "platform/controls/Unicode.h"

namespace {

int64_t SystemCounter() {
  LARGE_INTEGER value{};
  EXPECT_TRUE(::QueryPerformanceCounter(&value));
  return value.QuadPart;
}

// A cleared override gives the system's counter back, in the system's own ticks: a counter
// in other units (a millisecond clock, nanoseconds) would pass a look at its steadiness alone.
TEST(Win32CounterTest, IsTheSystemsCounterAtItsFrequencyAndNeverGoesBack) {
  SetPerformanceCounterOverride([] { return int64_t{1}; }, 1);
  SetPerformanceCounterOverride(nullptr, 1);
  LARGE_INTEGER frequency{};
  ASSERT_TRUE(::QueryPerformanceFrequency(&frequency));
  EXPECT_GT(frequency.QuadPart, 0);
  EXPECT_EQ(QueryPerformanceFrequency(), frequency.QuadPart);

  const int64_t before = SystemCounter();
  const int64_t first = QueryPerformanceCounter();
  const int64_t after = SystemCounter();
  EXPECT_LE(before, first);
  EXPECT_LE(first, after);

  int64_t last = first;
  for (int i = 0; i < 100000; ++i) {
    const int64_t now = QueryPerformanceCounter();
    ASSERT_GE(now, last) << "read " << i;
    last = now;
  }

  // 20 ms of sleep is a fiftieth of the frequency at least; the upper bound only rules out
  // nonsense, since a loaded machine may oversleep by a lot.
  const int64_t start = QueryPerformanceCounter();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int64_t elapsed = QueryPerformanceCounter() - start;
  EXPECT_GE(elapsed, frequency.QuadPart / 50);
  EXPECT_LT(elapsed, frequency.QuadPart * 30);
}

// The user's LOCALE_STIME, set through the system as the Region settings would set it, and put
// back afterwards.
class UserTimeSeparatorTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, FSaved, sizeof FSaved), 0);
  }
  void TearDown() override {
    ::SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, FSaved);
    FormatSettings().TimeSeparator = ':';
  }
  char FSaved[8] = {};
};

TEST_F(UserTimeSeparatorTest, IsReadFromTheLocaleWhenItIsOneSeparatorCharacter) {
  struct Case {
    const char* Stime;
    char Separator;
  } cases[] = {
      {".", '.'},
      {"-", '-'},
      {":", ':'},
      // The read-out has one place between its numbers.
      {"::", ':'},
      // A space or a letter is no separator the read-out can show.
      {" ", ':'},
      {"h", ':'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stime);
    ASSERT_TRUE(::SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, c.Stime));
    EXPECT_EQ(UserTimeSeparator(), c.Separator);
  }
}

// What the window does on WM_SETTINGCHANGE: the process's settings follow the user's change.
TEST_F(UserTimeSeparatorTest, ReadingAgainTakesTheUsersChange) {
  ASSERT_TRUE(::SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, "."));
  ReadUserTimeSeparator();
  EXPECT_EQ(FormatSettings().TimeSeparator, '.');
  ASSERT_TRUE(::SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, ":"));
  ReadUserTimeSeparator();
  EXPECT_EQ(FormatSettings().TimeSeparator, ':');
}

// Names compare as Windows compares them: the user's locale, case ignored, the texts in the
// ANSI code page (1252 under the tests' Wine, whose letters beyond ASCII are tried here).
TEST(Win32SameTextTest, IgnoresTheCaseOfAsciiAndOfTheCodePagesLetters) {
  ASSERT_EQ(::GetACP(), 1252u) << "the cases below are letters of code page 1252";
  struct Case {
    std::string_view A;
    std::string_view B;
    bool Same;
  } cases[] = {
      {"wskaz", "WSKAZ", true},
      {"Tlo_Start", "tLO_sTART", true},
      {"", "", true},
      {"wskaz", "wskaz2", false},
      {"wskaz", "wskaz ", false},
      {"a", "b", false},
      // Only the views' own bytes count: nothing is read up to a terminator.
      {std::string_view("abcdef", 3), "ABC", true},
      // E acute, O slash, S caron, A ring: upper and lower case in code page 1252.
      {"\xC9t\xC9", "\xE9T\xE9", true},
      {"\xD8", "\xF8", true},
      {"\x8A", "\x9A", true},
      {"\xC5", "\xE5", true},
      // Different letters stay different.
      {"\xC9", "\xC8", false},
      {"\xC9", "E", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " / " + std::string(c.B));
    EXPECT_EQ(SameTextIgnoringCase(c.A, c.B), c.Same);
    EXPECT_EQ(SameTextIgnoringCase(c.B, c.A), c.Same);
  }
}

// Windows and Wine word their errors differently, so the words are held to the system's own:
// FormatMessageA's text but for the line break it ends with, which would otherwise end up in
// the middle of a message box's line.
TEST(Win32ErrorTextTest, IsTheSystemsTextWithoutItsLineBreak) {
  char raw[512] = {};
  const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, ERROR_FILE_NOT_FOUND, 0, raw, sizeof raw, nullptr);
  ASSERT_GT(length, 2u);
  const std::string full(raw, length);
  ASSERT_EQ(full.substr(full.size() - 2), "\r\n");
  EXPECT_EQ(SystemErrorMessage(ERROR_FILE_NOT_FOUND), full.substr(0, full.size() - 2));
  EXPECT_NE(SystemErrorMessage(ERROR_FILE_NOT_FOUND), SystemErrorMessage(ERROR_ACCESS_DENIED));
  // An error the system has no text for is still named.
  EXPECT_EQ(SystemErrorMessage(0x2000FFFF), "Error 536936447");
}

}  // namespace
