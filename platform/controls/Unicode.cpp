#include "platform/controls/Unicode.h"

#include <QByteArray>
#include <QString>

#include "platform/StrUtils.h"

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
