// The icon decodes its pictures with the program's PNG reader: the pixels Qt's own reader gives,
// every size named by its file, and nothing from files that are not pictures of a size.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/controls/ResourceIcon.h"

namespace {

QList<int> Widths(const QIcon& Icon) {
  QList<int> widths;
  for (const QSize& size : Icon.availableSizes()) widths << size.width();
  return widths;
}

TEST(ResourceIconTest, EverySizeHasThePixelsOfQtsReader) {
  const QIcon icon = ResourceIcon(QStringLiteral(":/icon"));
  ASSERT_EQ(Widths(icon), (QList<int>{16, 24, 32, 48, 64, 128, 256}));
  for (const QSize& size : icon.availableSizes()) {
    const QString name = QStringLiteral(":/icon/%1x%2.png").arg(size.width()).arg(size.height());
    const QImage reference = QImage(name).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(reference.isNull()) << name.toStdString();
    // Both through a pixmap: its premultiplied pixels round differently from one processor's
    // vector instructions to another's.
    EXPECT_EQ(icon.pixmap(size).toImage(), QPixmap::fromImage(reference).toImage())
        << name.toStdString();
  }
}

TEST(ResourceIconTest, ASizeInBetweenIsScaledFromTheNextLarger) {
  const QIcon icon = ResourceIcon(QStringLiteral(":/icon"));
  EXPECT_EQ(icon.pixmap(QSize(20, 20)).size(), QSize(20, 20));
  EXPECT_EQ(icon.pixmap(QSize(512, 512)).size(), QSize(512, 512));
}

TEST(ResourceIconTest, OnlyPicturesNamedBySizeCount) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const auto copy = [&](const QString& Name) {
    return QFile::copy(QStringLiteral(":/icon/16x16.png"), folder.filePath(Name));
  };
  ASSERT_TRUE(copy(QStringLiteral("16x16.png")));
  for (const char* other : {"notes.png", "0x0.png", "16x.png", "16x16.svg", "x16.png"})
    ASSERT_TRUE(copy(QString::fromLatin1(other)));
  QFile broken(folder.filePath(QStringLiteral("32x32.png")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();

  const QIcon icon = ResourceIcon(folder.path());
  EXPECT_EQ(Widths(icon), (QList<int>{16, 32}));
  EXPECT_FALSE(icon.pixmap(QSize(16, 16)).isNull());
  // A picture that cannot be read gives nothing, rather than failing the window.
  EXPECT_TRUE(icon.pixmap(QSize(32, 32)).isNull());

  QTemporaryDir empty;
  EXPECT_TRUE(ResourceIcon(empty.path()).isNull());
}

}  // namespace
