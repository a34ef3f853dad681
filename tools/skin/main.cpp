// vintaro-skin: draws every picture of Vintaro's skin from the window's layout.
//
//   vintaro-skin <folder>                  draw the pictures into <folder>
//   vintaro-skin --preview <png> <folder>  also compose a picture of the whole window from them
//
// The pictures are the skin's nineteen and the application's icon: a PNG of each size and a
// scalable SVG under icons/hicolor/, laid out as they are installed, and windows/vintaro.ico
// for the Windows build. The layout comes from the window's form description, VINTARO_SKIN_FORM.
//
// Everything is drawn with QPainter on QImage from numbers, without randomness or timestamps, so
// the same Qt and the same fonts give the same bytes on every run. The numbers and captions use
// the "Arial" family (Liberation Sans on Debian) in bold.
#include <cstdio>
#include <utility>
#include <vector>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include "platform/Exceptions.h"
#include "tools/skin/Buttons.h"
#include "tools/skin/Dial.h"
#include "tools/skin/Figure.h"
#include "tools/skin/IcoWriter.h"
#include "tools/skin/Icon.h"
#include "tools/skin/PictureFiles.h"
#include "tools/skin/Preview.h"
#include "tools/skin/SkinLayout.h"

namespace {

// Each file of the set with its picture; file names relative to the set's folder.
std::vector<std::pair<QString, QImage>> AllPictures(const SkinLayout& l) {
  std::vector<std::pair<QString, QImage>> pictures{
      {QStringLiteral("oknon.bmp"), BackgroundPicture(l)},
      {QStringLiteral("ok.png"), HandPicture()},
      {QStringLiteral("a.png"), DotPicture(l.dot.size())},
      {QStringLiteral("min0.png"), MinimisePicture(l.minimise.size(), false)},
      {QStringLiteral("min1.png"), MinimisePicture(l.minimise.size(), true)},
      {QStringLiteral("zam.png"), ClosePicture(l.close.size(), true)},
      {QStringLiteral("zam0.png"), ClosePicture(l.close.size(), false)},
      {QStringLiteral("pa0.png"), BarPicture(l.bars[0].size(), false)},
      {QStringLiteral("pa1.png"), BarPicture(l.bars[0].size(), true)},
      {QStringLiteral("pb0.png"), BarPicture(l.bars[1].size(), false)},
      {QStringLiteral("pb1.png"), BarPicture(l.bars[1].size(), true)},
      {QStringLiteral("pc0.png"), BarPicture(l.bars[2].size(), false)},
      {QStringLiteral("pc1.png"), BarPicture(l.bars[2].size(), true)},
      {QStringLiteral("s0.png"), PusherPicture(StartStopPlace(l), kGreen)},
      {QStringLiteral("s1.png"), PusherPicture(StartStopPlace(l), kGreenLit)},
      {QStringLiteral("r0.png"), PusherPicture(NextPlace(l), kBlue)},
      {QStringLiteral("r1.png"), PusherPicture(NextPlace(l), kBlueLit)},
      {QStringLiteral("l0.png"), PusherPicture(ResetPlace(l), kRed)},
      {QStringLiteral("l1.png"), PusherPicture(ResetPlace(l), kRedLit)},
  };
  for (const int size : kIconSizes) pictures.emplace_back(IconPngPath(size), IconPicture(size));
  return pictures;
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing text needs the font database, and nothing here needs a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  QString preview, dir;
  const QStringList args = QGuiApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--preview") && i + 1 < args.size()) {
      preview = args[++i];
    } else if (dir.isEmpty() && !args[i].startsWith(QLatin1Char('-'))) {
      dir = args[i];
    } else {
      dir.clear();
      break;
    }
  }
  if (dir.isEmpty()) {
    std::fprintf(stderr,
                 "usage: vintaro-skin [--preview <png>] <folder>\n"
                 "  draws the skin's nineteen pictures, the application's icon (its\n"
                 "  icons/hicolor/ set) and windows/vintaro.ico into <folder>, laid out as\n"
                 "  %s says; --preview also composes the whole window\n",
                 VINTARO_SKIN_FORM);
    return 2;
  }

  // The whole layout is read before anything is written.
  SkinLayout layout;
  try {
    layout = LoadSkinLayout(VINTARO_SKIN_FORM);
  } catch (const Exception& e) {
    std::fprintf(stderr, "vintaro-skin: %s: %s\n", VINTARO_SKIN_FORM, e.Message().c_str());
    return 1;
  }
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "vintaro-skin: cannot create %s\n", qPrintable(dir));
    return 1;
  }
  for (const auto& [file, picture] : AllPictures(layout)) {
    if (!WriteFile(dir + QLatin1Char('/') + file,
                   Encoded(picture, file.endsWith(QStringLiteral(".bmp")) ? "BMP" : "PNG")))
      return 1;
  }
  std::vector<QImage> ico;
  for (const int size : kIcoSizes) ico.push_back(IconPicture(size));
  if (!WriteFile(dir + QLatin1Char('/') + IconSvgPath(), IconSvg()) ||
      !WriteFile(dir + QStringLiteral("/windows/vintaro.ico"), IcoBytes(ico)))
    return 1;
  if (!preview.isEmpty() && !Preview(layout, dir, preview)) {
    std::fprintf(stderr, "vintaro-skin: cannot write the preview %s\n", qPrintable(preview));
    return 1;
  }
  return 0;
}
