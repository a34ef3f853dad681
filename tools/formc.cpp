// vintaro-formc, the form compiler: turns a form description's text form into its binary form,
// into a C++ source that embeds the binary form, or a binary form back into text.
//
//   vintaro-formc INPUT.dfm OUTPUT.bin                text -> binary
//   vintaro-formc --text INPUT.bin OUTPUT.dfm         binary -> text
//   vintaro-formc --cpp SYMBOL INPUT.dfm OUTPUT.cpp   text -> C++ source defining SYMBOL[] and
//                                                     SYMBOLSize
//
// Compiling a text form fills each asset store (TDane) from the files its items name, in the
// folder of INPUT.dfm; a file that does not exist leaves its item empty and prints a warning
// line "vintaro-formc: <input>: warning: ...", since the pictures may not have been drawn yet.
//
// A failure prints "vintaro-formc: <input>: <message>" and exits with 1; bad arguments print the
// usage and exit with 2. The output is written to a temporary file beside it and renamed into
// place, so a failed run never leaves a partial output behind (a build would take it as done).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "assets/DaneFiles.h"
#include "platform/Exceptions.h"
#include "platform/FormTree.h"

namespace {

constexpr const char* kProgram = "vintaro-formc";

// Text form -> binary form. This is the one place where the build turns a form into what the
// executable carries, so steps that complete the tree before it is written belong here: the
// asset stores get their items' bytes from the files in Folder, the form's own folder.
std::vector<uint8_t> CompileForm(const std::string& Text, const std::string& Folder,
                                 const std::string& Input) {
  FormObject Form = ParseTextForm(Text);
  FillStoresFromFiles(Form, Folder, [&](const std::string& Warning) {
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, Input.c_str(), Warning.c_str());
  });
  return WriteBinaryForm(Form);
}

// The folder that holds Path, as a path to use in front of a file name ("." for a bare name).
std::string FolderOf(const std::string& Path) {
  const size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// The binary form as a C++ source of the shape the build links in.
std::string EmbedAsCpp(const std::string& Symbol, const std::vector<uint8_t>& Bytes) {
  std::string Out = "#include <cstddef>\n\nextern const unsigned char " + Symbol + "[] = {\n";
  for (size_t I = 0; I < Bytes.size(); ++I) {
    if (I % 16 == 0) Out += "  ";
    Out += Format("0x%02x", Bytes[I]);
    if (I + 1 < Bytes.size()) Out += (I % 16 == 15) ? ",\n" : ", ";
  }
  Out +=
      "\n};\nextern const std::size_t " + Symbol + "Size = " + std::to_string(Bytes.size()) + ";\n";
  return Out;
}

std::string SystemReason(int Error) {
  return std::strerror(Error);
}

std::string ReadInput(const std::string& Path) {
  FILE* File = std::fopen(Path.c_str(), "rb");
  if (File == nullptr)
    throw EFOpenError(Format(SFOpenErrorEx, Path.c_str(), SystemReason(errno).c_str()));
  std::string Data;
  char Buffer[65536];
  size_t Count;
  while ((Count = std::fread(Buffer, 1, sizeof Buffer, File)) > 0) Data.append(Buffer, Count);
  const bool Failed = std::ferror(File) != 0;
  const int Error = errno;
  std::fclose(File);
  if (Failed) throw EReadError(Format("%s: %s", SReadError, SystemReason(Error).c_str()));
  return Data;
}

// Writes all of Data to Fd; returns 0 or the system's error number.
int WriteAll(int Fd, const std::string& Data) {
  for (size_t Done = 0; Done < Data.size();) {
    const ssize_t Written = write(Fd, Data.data() + Done, Data.size() - Done);
    if (Written < 0) {
      if (errno != EINTR) return errno;
    } else {
      Done += static_cast<size_t>(Written);
    }
  }
  return 0;
}

[[noreturn]] void ThrowCreateError(const std::string& Path, int Error) {
  throw EFCreateError(Format(SFCreateErrorEx, Path.c_str(), SystemReason(Error).c_str()));
}

// Writes Data to a temporary file in Path's folder and renames it to Path; on any failure the
// temporary file is removed and Path is left as it was. A path that names something other than
// a regular file (/dev/stdout, a pipe) is written directly: renaming over it would replace the
// device with a file. A symbolic link to a file keeps the link and replaces the file.
void WriteOutput(const std::string& RequestedPath, const std::string& Data) {
  std::string Path = RequestedPath;
  struct stat Info;
  if (stat(Path.c_str(), &Info) == 0) {
    if (!S_ISREG(Info.st_mode)) {
      const int Fd = open(Path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (Fd < 0) ThrowCreateError(RequestedPath, errno);
      int Error = WriteAll(Fd, Data);
      if (close(Fd) != 0 && Error == 0) Error = errno;
      if (Error != 0) ThrowCreateError(RequestedPath, Error);
      return;
    }
    if (char* Resolved = realpath(Path.c_str(), nullptr)) {
      Path = Resolved;
      std::free(Resolved);
    }
  }
  std::string Temporary = Path + ".XXXXXX";
  const int Fd = mkstemp(Temporary.data());
  if (Fd < 0) ThrowCreateError(RequestedPath, errno);
  // mkstemp makes the file private; give the output the permissions a new file would get.
  const mode_t Mask = umask(0);
  umask(Mask);
  int Error = 0;
  if (fchmod(Fd, 0666 & ~Mask) != 0) Error = errno;
  if (Error == 0) Error = WriteAll(Fd, Data);
  if (close(Fd) != 0 && Error == 0) Error = errno;
  if (Error == 0 && std::rename(Temporary.c_str(), Path.c_str()) != 0) Error = errno;
  if (Error != 0) {
    unlink(Temporary.c_str());
    ThrowCreateError(RequestedPath, Error);
  }
}

bool IsCppIdentifier(const std::string& Text) {
  if (Text.empty() || (Text[0] >= '0' && Text[0] <= '9')) return false;
  for (char C : Text)
    if (!((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_'))
      return false;
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: %s INPUT.dfm OUTPUT.bin | %s --text INPUT.bin OUTPUT.dfm | "
               "%s --cpp SYMBOL INPUT.dfm OUTPUT.cpp\n",
               kProgram, kProgram, kProgram);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> Args(argv + 1, argv + argc);
  enum class OutputKind { Binary, Text, Cpp } Kind = OutputKind::Binary;
  std::string Symbol, Input, Output;
  if (Args.size() == 2 && Args[0].rfind("--", 0) != 0) {
    Input = Args[0];
    Output = Args[1];
  } else if (Args.size() == 3 && Args[0] == "--text") {
    Kind = OutputKind::Text;
    Input = Args[1];
    Output = Args[2];
  } else if (Args.size() == 4 && Args[0] == "--cpp" && IsCppIdentifier(Args[1])) {
    Kind = OutputKind::Cpp;
    Symbol = Args[1];
    Input = Args[2];
    Output = Args[3];
  } else {
    return Usage();
  }

  try {
    const std::string Data = ReadInput(Input);
    std::string Result;
    if (Kind == OutputKind::Text) {
      Result = BinaryFormToText(reinterpret_cast<const uint8_t*>(Data.data()), Data.size());
    } else {
      const std::vector<uint8_t> Binary = CompileForm(Data, FolderOf(Input), Input);
      Result = Kind == OutputKind::Cpp ? EmbedAsCpp(Symbol, Binary)
                                       : std::string(Binary.begin(), Binary.end());
    }
    WriteOutput(Output, Result);
  } catch (const std::exception& e) {
    // Out of memory is the one failure outside the library's own exceptions; it is reported the
    // same way rather than left to end the program without a word.
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, Input.c_str(), e.what());
    return 1;
  }
  return 0;
}
