// The main window built from the embedded form description.
#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QRegion>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/EmbeddedForm.h"
#include "app/ZelmorKod.h"
#include "platform/Exceptions.h"
#include "platform/FormReader.h"
#include "platform/SysUtils.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"

namespace {

// Follows the form from its bytes to a live window, and checks what the application object does
// around it with errors, locale changes and icons. There is no fixture here: tests that call
// CreateForm delete the window themselves. The format settings, the dialog switch and the
// exception handler are global to the process, so a test first gives them a value it can recognise
// or puts the handler back at its end.
TEST(StartupTest, BuildsTheMainWindowFromTheEmbeddedFormAndRunsFormCreate) {
  // Both globals start with the opposite of what is expected below, so the checks pass only if
  // building the window changed them.
  FormatSettings().DecimalSeparator = ',';
  UseLatestCommonDialogs = true;
  TZelmorOkno* window = nullptr;
  Application().CreateForm(window);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Name(), "ZelmorOkno");
  EXPECT_EQ(window->ClientWidth(), 444);
  EXPECT_EQ(window->ClientHeight(), 383);
  EXPECT_EQ(window->BorderStyle(), bsNone);
  EXPECT_TRUE(window->Widget()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window->Color(), 8794333);
  EXPECT_TRUE(window->TransparentColor);
  EXPECT_EQ(window->Font()->Name, "Tahoma");
  EXPECT_EQ(window->Font()->Height, -11);
  EXPECT_EQ(window->Position, poScreenCenter);
  // FormCreate ran once the form was read.
  EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
  EXPECT_FALSE(UseLatestCommonDialogs);
  EXPECT_TRUE(window->DoubleBuffered());
  // The read-out's narrow face is there, registered from fonts-wine when fontconfig lacks it.
  EXPECT_EQ(QFontInfo(window->Widget()->font()).family(), "Tahoma");
  // The list, its rows and its column captions, are in the window's font too.
  auto* list = static_cast<QTableView*>(window->czasy->Widget());
  // Each of these is a widget with a font of its own, so the list having the right one does not
  // prove it for the rows or the header.
  for (const QWidget* part : {static_cast<QWidget*>(list), list->viewport(),
                              static_cast<QWidget*>(list->horizontalHeader())}) {
    // QFontInfo describes the font that was really matched, so a substitute for Tahoma shows up
    // here, while QFont would just repeat the requested name.
    const QFontInfo font(part->font());
    EXPECT_EQ(font.family(), "Tahoma");
    EXPECT_EQ(font.pixelSize(), 11);
  }
  delete window;
}

// A start-up that runs at once sends the main window to the window system while its controls
// are built: it is on its way with a shape of one pixel, and the controls show, the log with
// the focus, once Show draws it. A build that fails takes the window back.
TEST(StartupTest, TheMainFormGoesToTheWindowSystemWhileItIsBuilt) {
  Application().ShowMainFormWhileBuilt = true;
  TZelmorOkno* window = nullptr;
  Application().CreateForm(window);
  Application().ShowMainFormWhileBuilt = false;
  QWidget* widget = window->Widget();
  EXPECT_TRUE(widget->isVisible());
  EXPECT_EQ(widget->mask(), QRegion(0, 0, 1, 1));
  EXPECT_FALSE(window->czasy->Widget()->isVisible());
  EXPECT_FALSE(window->StartStop->Widget()->isVisible());
  window->Show();
  EXPECT_TRUE(window->czasy->Widget()->isVisible());
  EXPECT_TRUE(window->StartStop->Widget()->isVisible());
  EXPECT_EQ(widget->focusWidget(), window->czasy->Widget());
  EXPECT_NE(widget->mask(), QRegion(0, 0, 1, 1));
  EXPECT_FALSE(widget->mask().isEmpty());
  delete window;

  const auto bytes = TextFormToBinary(
      "object ZelmorOkno: TZelmorOkno\n  TransparentColor = True\n"
      "  object czas: TNoSuchControl\n  end\nend\n");
  RegisterFormResource("TZelmorOkno", bytes.data(), bytes.size());
  Application().ShowMainFormWhileBuilt = true;
  TZelmorOkno* failed = nullptr;
  EXPECT_THROW(Application().CreateForm(failed), Exception);
  Application().ShowMainFormWhileBuilt = false;
  RegisterFormResource("TZelmorOkno", ZelmorKodForm, ZelmorKodFormSize);
  ASSERT_NE(failed, nullptr);
  EXPECT_FALSE(failed->Widget()->isVisible());
  delete failed;
}

TEST(StartupTest, AFormThatNamesAMissingHandlerFailsClearly) {
  // The text goes through the same binary format as a real form. Reading it into a window
  // constructed directly leaves the embedded form out of the test.
  const auto bytes =
      TextFormToBinary("object ZelmorOkno: TZelmorOkno\n  OnCreate = FormDestroy\nend\n");
  TZelmorOkno window(nullptr);
  try {
    ReadComponentRes(window, bytes.data(), bytes.size());
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("has no handler named FormDestroy"), std::string::npos)
        << e.Message();
  }
}

TEST(StartupTest, TheDefaultErrorDisplayShowsTheMessageAndGoesOn) {
  std::vector<std::string> shown;
  Application().OnException = [&](const std::string& m) { shown.push_back(m); };
  Application().Dispatch([] { throw EWriteError("Stream write error"); });
  // A call that does not throw must add nothing, so one message is expected after two dispatches.
  Application().Dispatch([] {});
  // The handler refers to the local vector and must be removed before that goes out of scope.
  Application().OnException = nullptr;
  EXPECT_EQ(shown, std::vector<std::string>{"Stream write error"});
}

}  // namespace

namespace {

TEST(StartupTest, TheTimeSeparatorIsReadAgainWhenTheSystemAnnouncesALocaleChange) {
  TZelmorOkno* window = nullptr;
  Application().CreateForm(window);
  const char fromLocale = FormatSettings().TimeSeparator;
  // The marker makes a renewed reading visible. If the locale itself used '#', the comparison
  // below would prove nothing, hence the last check.
  FormatSettings().TimeSeparator = '#';
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(window->Widget(), &change);
  EXPECT_EQ(FormatSettings().TimeSeparator, fromLocale);
  EXPECT_NE(fromLocale, '#');
  delete window;
}

// The window's icon, for the taskbar and the window switcher: every size of the application's
// icon, from 16 to 256 pixels.
TEST(StartupTest, WindowsHaveTheApplicationsIconInEverySize) {
  TZelmorOkno* window = nullptr;
  Application().CreateForm(window);
  const QIcon icon = window->Widget()->windowIcon();
  QList<int> sizes;
  for (const QSize& size : icon.availableSizes()) sizes << size.width();
  // The list is sorted by width so that the order in the icon does not matter, while a missing,
  // extra or repeated size still fails.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (QList<int>{16, 24, 32, 48, 64, 128, 256}));
  for (const QSize& size : icon.availableSizes()) {
    const QImage picture = icon.pixmap(size).toImage();
    EXPECT_EQ(picture.size(), size);
    EXPECT_TRUE(picture.hasAlphaChannel()) << size.width();
  }
  delete window;
}

}  // namespace
