// Fuzzes the binary form reader, and through it the writer, the printer and the parser.
//
// Any input may be rejected with the library's exception. What the reader accepts must survive
// every conversion the form compiler makes: written, it reads back and writes the same bytes;
// printed as text (unless the printer says the text form cannot hold it), it parses back and
// prints the same text. A failure of any of these aborts, which libFuzzer reports as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/FormTree.h"

namespace {

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "FormBinaryFuzz: %s\n", What);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FormObject Tree;
  try {
    Tree = ReadBinaryForm(Data, Size);
  } catch (const Exception&) {
    return 0;
  }

  // From here on an exception is a fault as much as a wrong result: the tree came from a valid
  // form, so writing it and reading the result must succeed.
  try {
    const std::vector<uint8_t> First = WriteBinaryForm(Tree);
    const FormObject Again = ReadBinaryForm(First.data(), First.size());
    if (WriteBinaryForm(Again) != First) Fail("the second write differs from the first");
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    Fail("a form that was read could not be written and read back");
  }

  std::string Text;
  try {
    Text = PrintTextForm(Tree);
  } catch (const EWriteError&) {
    return 0;  // a value the text form cannot hold, such as a NaN
  }
  try {
    if (PrintTextForm(ParseTextForm(Text)) != Text) Fail("the text does not print back the same");
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    Fail("printed text does not parse back");
  }
  return 0;
}
