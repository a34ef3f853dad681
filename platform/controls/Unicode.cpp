#include "platform/controls/Unicode.h"

// Each system has its own character tables; the two ways are short, so they share this file.
#ifdef _WIN32
#include <climits>
#include <windows.h>
#else
#include <QByteArray>
#include <QString>
#endif

#include "platform/StrUtils.h"

#ifdef _WIN32

bool SameTextIgnoringCase(std::string_view A, std::string_view B) {
  // CompareStringA takes int lengths; no name comes near that, but a longer text must not be cut
  // short into a false match.
  if (A.size() > INT_MAX || B.size() > INT_MAX) return SameIdent(A, B);
  return ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, A.data(),
                          static_cast<int>(A.size()), B.data(),
                          static_cast<int>(B.size())) == CSTR_EQUAL;
}

#else

bool SameTextIgnoringCase(std::string_view A, std::string_view B) {
  const QByteArray a = QByteArray::fromRawData(A.data(), static_cast<qsizetype>(A.size()));
  const QByteArray b = QByteArray::fromRawData(B.data(), static_cast<qsizetype>(B.size()));
  const QString wideA = QString::fromUtf8(a);
  const QString wideB = QString::fromUtf8(b);
  // Bytes that are not UTF-8 all decode to the same replacement character, which would make
  // two different such texts equal.
  if (wideA.toUtf8() != a || wideB.toUtf8() != b) return SameIdent(A, B);
  return QString::compare(wideA, wideB, Qt::CaseInsensitive) == 0;
}

#endif
