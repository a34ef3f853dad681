// Small helpers shared by the tests.
#pragma once

#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Exceptions.h"

#ifdef _WIN32
#include <cstdio>
#include <cstring>
#include <windows.h>

// MinGW's C library has no mkdtemp. The tests' temporary folders are made the same way here: the
// trailing XXXXXX of Template becomes a number new to this process, and the folder is created;
// nullptr when it cannot be.
inline char* mkdtemp(char* Template) {
  const size_t length = std::strlen(Template);
  if (length < 6 || std::strcmp(Template + length - 6, "XXXXXX") != 0) return nullptr;
  static unsigned serial = ::GetCurrentProcessId() * 7919u;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::snprintf(Template + length - 6, 7, "%06u", serial++ % 1000000u);
    if (::CreateDirectoryA(Template, nullptr)) return Template;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return nullptr;
  }
  return nullptr;
}
#endif

// Runs Action and returns the message of the exception of type E that it throws; fails the
// test when it throws nothing or something else.
template <typename E, typename F>
std::string MessageOf(F&& Action) {
  try {
    Action();
  } catch (const E& e) {
    return e.Message();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "wrong exception: " << e.what();
    return {};
  }
  ADD_FAILURE() << "no exception thrown";
  return {};
}

// The whole content of a file, or nothing when it cannot be read.
inline std::vector<uint8_t> ReadFileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Byte strings for hand-made binary forms: a short string (length byte, then the bytes), and a
// little-endian integer of Count bytes.
inline std::string ShortString(const std::string& Text) {
  return static_cast<char>(Text.size()) + Text;
}
inline std::string LittleEndian(uint64_t Value, int Count) {
  std::string out;
  for (int i = 0; i < Count; ++i) out += static_cast<char>(Value >> (8 * i));
  return out;
}
inline std::vector<uint8_t> ToBytes(const std::string& Text) {
  return {Text.begin(), Text.end()};
}
