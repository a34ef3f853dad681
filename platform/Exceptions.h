// Exceptions of the class library layer.
//
// Every failure is reported by throwing one of these; the message is the text a user sees in the
// application's error box, so the texts below are kept exactly as the system has always shown them.
#pragma once

#include <exception>
#include <string>

// MinGW's C++ takes its own C99 printf family (libstdc++ asks for __USE_MINGW_ANSI_STDIO), which
// GCC checks there as gnu_printf; plain "printf" would mean Microsoft's, which lacks %zu.
#ifdef __MINGW32__
#define VINTARO_PRINTF_CHECK gnu_printf
#else
#define VINTARO_PRINTF_CHECK printf
#endif

// Builds a message from a printf-style format ("List index out of bounds (%d)").
std::string Format(const char* format, ...) __attribute__((format(VINTARO_PRINTF_CHECK, 1, 2)));

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// Streams.
class EStreamError : public Exception {
  using Exception::Exception;
};
// "Stream read error", and every failure to read a form description.
class EReadError : public EStreamError {
  using EStreamError::EStreamError;
};
// "Stream write error".
class EWriteError : public EStreamError {
  using EStreamError::EStreamError;
};
// "Cannot create file "%s". %s": the path and the system's reason.
class EFCreateError : public EStreamError {
  using EStreamError::EStreamError;
};
// "Cannot open file "%s". %s".
class EFOpenError : public EStreamError {
  using EStreamError::EStreamError;
};

// Lists and collections: "List index out of bounds (%d)".
class EListError : public Exception {
  using Exception::Exception;
};
// Assigning incompatible objects: "Cannot assign a %s to a %s".
class EConvertError : public Exception {
  using Exception::Exception;
};
// zlib: corrupt compressed data reads as "Error".
class EZCompressionError : public Exception {
  using Exception::Exception;
};
class EZDecompressionError : public Exception {
  using Exception::Exception;
};
// Naming components: "A component named %s already exists".
class EComponentError : public Exception {
  using Exception::Exception;
};
// Syntax errors in the text form of a form description, with line and column.
class EParserError : public Exception {
  using Exception::Exception;
};
// A form description names a class that is not registered.
class EClassNotFound : public EReadError {
  using EReadError::EReadError;
};
// A picture's bytes are not a picture of the expected kind.
class EInvalidGraphic : public Exception {
  using Exception::Exception;
};
// A resource the program needs is not there.
class EResNotFound : public Exception {
  using Exception::Exception;
};
// libjpeg failed while writing a JPEG picture: "JPEG error #%d", with libjpeg's own message code.
class EJPEG : public Exception {
  using Exception::Exception;
};
// The texts the system shows.
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SFCreateErrorEx = "Cannot create file \"%s\". %s";
inline constexpr const char* SFOpenErrorEx = "Cannot open file \"%s\". %s";
inline constexpr const char* SFSeekErrorEx = "Cannot seek in file \"%s\". %s";
inline constexpr const char* SFSetSizeErrorEx = "Cannot change the size of file \"%s\". %s";
inline constexpr const char* SInvalidPosition = "Invalid stream position";
inline constexpr const char* SInvalidSize = "Invalid stream size";
inline constexpr const char* SSizeNotSupported = "Stream size cannot be changed";
inline constexpr const char* SMemoryStreamOutOfMemory =
    "Out of memory while expanding memory stream";
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SAssignError = "Cannot assign a %s to a %s";
inline constexpr const char* SInvalidPropertyValue = "Invalid property value";
inline constexpr const char* SInvalidStreamFormat = "Invalid stream format";
inline constexpr const char* SUnknownProperty = "Property %s does not exist";
inline constexpr const char* SClassNotFound = "Class %s not found";
inline constexpr const char* SZlibError = "Error";
inline constexpr const char* SJPEGError = "JPEG error #%d";
