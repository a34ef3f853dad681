// Fuzzes the text form parser, and through it the binary writer and reader and the printer.
//
// Any text may be rejected with the library's exception. What the parser accepts must compile
// to a binary form that reads back and writes the same bytes, and that prints as text which
// compiles to the same bytes again. A failure aborts, which libFuzzer reports as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/FormTree.h"

namespace {

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "FormTextFuzz: %s\n", What);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FormObject Tree;
  try {
    Tree = ParseTextForm(std::string_view(reinterpret_cast<const char*>(Data), Size));
  } catch (const Exception&) {
    return 0;
  }

  try {
    const std::vector<uint8_t> Binary = WriteBinaryForm(Tree);
    const FormObject Read = ReadBinaryForm(Binary.data(), Binary.size());
    if (WriteBinaryForm(Read) != Binary) Fail("the binary form does not write back the same");
    if (TextFormToBinary(PrintTextForm(Read)) != Binary)
      Fail("the printed text does not compile to the same binary form");
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    Fail("a parsed form could not be converted");
  }
  return 0;
}
