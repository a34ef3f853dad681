/*
 * Turns a folder of PNG files named by size into an icon. IconFiles lists them by name without
 * opening any; ResourceIcon hands that list to an icon engine that decodes a picture on request,
 * while SetWindowIconFrom decodes them in turn and passes their rows to AddX11WindowIcon. Both
 * ways read through LoadPng and ArgbRow. OnX11 decides which of the last two functions acts, so a
 * program can call both.
 */
#include "platform/controls/ResourceIcon.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/Exceptions.h"
#include "platform/PNGImage.h"
#include "platform/Streams.h"
#include "platform/controls/WindowSystem.h"

namespace {

struct TIconFile {
  QSize Size;
  QString Path;
};

// The PNG picture in the file at Path; false when it cannot be read.
bool LoadPng(const QString& Path, TPNGObject& Picture) {
  QFile file(Path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  TMemoryStream stream;
  stream.Write(bytes.constData(), bytes.size());
  // Writing left the position at the end; the reader has to start at the first byte.
  stream.SetPosition(0);
  try {
    Picture.LoadFromStream(stream);
  } catch (const Exception&) {
    // A damaged file counts as unreadable, so one bad picture costs its size and not the whole
    // icon.
    return false;
  }
  return !Picture.Empty();
}

// Row Y of Picture as 32-bit ARGB words, not premultiplied.
void ArgbRow(const TPNGObject& Picture, int Y, uint32_t* Out) {
  // Three bytes a pixel, red first. A picture without an alpha row comes out fully opaque.
  const uint8_t* rgb = Picture.Scanline(Y);
  const uint8_t* alpha = Picture.AlphaScanline(Y);
  for (int x = 0; x < Picture.Width(); ++x)
    Out[x] = qRgba(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2], alpha ? alpha[x] : 255);
}

// The picture of a PNG file as 32-bit ARGB, not premultiplied; null when it cannot be read.
QImage DecodePng(const QString& Path) {
  TPNGObject picture;
  if (!LoadPng(Path, picture)) return {};
  QImage image(picture.Width(), picture.Height(), QImage::Format_ARGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < picture.Height(); ++y)
    ArgbRow(picture, y, reinterpret_cast<uint32_t*>(image.scanLine(y)));
  return image;
}

// Holds sizes and paths, no pixels: each call of pixmap reads and decodes its file again.
class TResourceIconEngine : public QIconEngine {
 public:
  explicit TResourceIconEngine(std::vector<TIconFile> Files) : FFiles(std::move(Files)) {}

  QPixmap pixmap(const QSize& Size, QIcon::Mode, QIcon::State) override {
    // The picture of that size, else the smallest larger one scaled down, else the largest
    // scaled up (the files go from the smallest up).
    if (FFiles.empty()) return {};
    // With files of 16, 32 and 48 pixels, a request for 24 stops at 32 and scales it down; one for
    // 64 finds none large enough and keeps 48.
    const TIconFile* best = &FFiles.back();
    for (const TIconFile& file : FFiles)
      if (file.Size.width() >= Size.width() && file.Size.height() >= Size.height()) {
        best = &file;
        break;
      }
    QImage image = DecodePng(best->Path);
    // Keeping the proportions can leave the result narrower or lower than Size.
    if (!image.isNull() && image.size() != Size)
      image = image.scaled(Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(std::move(image));
  }

  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override {
    Painter->drawPixmap(Rect, pixmap(Rect.size(), Mode, State));
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const TIconFile& file : FFiles) sizes << file.Size;
    return sizes;
  }

  QString key() const override { return QStringLiteral("vintaro-resource-png"); }
  // Copies the list alone, so a copied icon costs no decoding.
  QIconEngine* clone() const override { return new TResourceIconEngine(FFiles); }

 private:
  std::vector<TIconFile> FFiles;
};

}  // namespace

namespace {

// The pictures in Folder, from the smallest up.
std::vector<TIconFile> IconFiles(const QString& Folder) {
  std::vector<TIconFile> files;
  for (const QString& name : QDir(Folder).entryList(QDir::Files, QDir::Name)) {
    // "<width>x<height>.png". (No regular expression: PCRE's library would cost more memory
    // than all the pictures.)
    if (!name.endsWith(QLatin1String(".png"))) continue;
    // "16x16.png" loses its last four characters and splits into "16" and "16"; "icon.png" gives a
    // single part, both flags stay false and the file is left out.
    const QStringList sides = name.chopped(4).split(QLatin1Char('x'));
    bool wide = false, high = false;
    const int width = sides.size() == 2 ? sides[0].toInt(&wide) : 0;
    const int height = sides.size() == 2 ? sides[1].toInt(&high) : 0;
    if (!wide || !high || width <= 0 || height <= 0) continue;
    files.push_back({QSize(width, height), Folder + QLatin1Char('/') + name});
  }
  // pixmap takes the first file that is large enough, so it relies on this order.
  std::sort(files.begin(), files.end(),
            [](const TIconFile& A, const TIconFile& B) { return A.Size.width() < B.Size.width(); });
  return files;
}

}  // namespace

QIcon ResourceIcon(const QString& Folder) {
  std::vector<TIconFile> files = IconFiles(Folder);
  if (files.empty()) return {};
  // The QIcon owns the engine and deletes it.
  return QIcon(new TResourceIconEngine(std::move(files)));
}

bool SetWindowIconFrom(QWidget& Window, const QString& Folder) {
  QWindow* handle = Window.windowHandle();
  // There is no handle until the widget's native window has been made.
  if (!handle) return false;
  bool first = true;
  for (const TIconFile& file : IconFiles(Folder)) {
    TPNGObject picture;
    if (!LoadPng(file.Path, picture)) continue;
    // Refers to this pass's picture, so it must not be kept beyond the call below.
    const auto row = [&picture](int Y, uint32_t* Out) { ArgbRow(picture, Y, Out); };
    if (!AddX11WindowIcon(*handle, picture.Width(), picture.Height(), row, first)) return false;
    // Cleared only after a picture has been handed over: if the smallest file is unreadable, the
    // next one still goes as the first.
    first = false;
  }
  return true;
}

namespace {
const QString& IconFolder() {
  static const QString folder = QStringLiteral(":/icon");
  return folder;
}
}  // namespace

void SetApplicationIcon() {
  if (OnX11()) return;
  const QIcon icon = ResourceIcon(IconFolder());
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

void GiveApplicationIconOnceShown(QWidget& Window) {
  // Window is also the timer's context: if it is destroyed before the event loop runs, the call is
  // dropped and the reference is never used.
  if (OnX11())
    QTimer::singleShot(0, &Window, [&Window] { SetWindowIconFrom(Window, IconFolder()); });
}
