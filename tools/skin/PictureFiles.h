// The set's pictures as files.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A picture as the set's files hold it: a BMP of RGB888 has 24 bits per pixel, a PNG of
// RGBA8888 is 8-bit RGBA. `format` is "BMP" or "PNG".
QByteArray Encoded(const QImage& image, const char* format);
// Writes a file of the set, making its folder first; a failure is said on stderr.
bool WriteFile(const QString& path, const QByteArray& bytes);
