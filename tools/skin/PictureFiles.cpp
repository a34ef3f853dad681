/*
 * Turns pictures into file bytes and puts those bytes on disk; an image that encodes to nothing is
 * caught by the writer, not the encoder.
 */
#include "tools/skin/PictureFiles.h"

#include <cstdio>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QByteArray Encoded(const QImage& image, const char* format) {
  const bool bmp = qstrcmp(format, "BMP") == 0;
  const QImage out = bmp ? image.convertToFormat(QImage::Format_RGB888)
                         : image.convertToFormat(QImage::Format_RGBA8888);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  out.save(&buffer, format);
  return buffer.data();
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // Empty bytes are refused before the open, so they cannot truncate an existing file; the folder
  // has to exist by then too.
  if (bytes.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()) ||
      !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "vintaro-skin: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}
