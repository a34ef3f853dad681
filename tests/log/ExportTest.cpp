// The export menu and both exports, through the real menu and the real save dialog.
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "log/ImageExport.h"
#include "tests/DialogDriver.h"
#include "tests/TestSupport.h"
#include "tests/app/MainWindowFixture.h"

namespace {

namespace fs = std::filesystem;

// Drives the text and image exports from the click on Save through the menu, file dialog and
// written file. Tests first arrange the dialog's answer with AnswerFileDialog or CancelFileDialog,
// then call ChooseFromSaveMenu, which returns only after the export has had its turn in the event
// loop. What follows is checked in three places: the files in Folder, the messages collected in
// Shown, and the log's rows. Folder is made afresh in SetUp and removed in TearDown, so files left
// by one test cannot satisfy another.
class ExportTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Window->Show();
    // The process id keeps test processes running at the same time out of each other's files;
    // remove_all then clears what an earlier process with the same id may have left.
    Folder = fs::temp_directory_path() / ("vintaro-export-" + std::to_string(::getpid()));
    fs::remove_all(Folder);
    fs::create_directories(Folder);
  }
  void TearDown() override {
    // A test that stops at a failed assertion can leave the menu open, so it is closed before the
    // fixture is taken down.
    if (QMenu* menu = Window->ZapisPM->Menu()) menu->close();
    fs::permissions(Folder, fs::perms::owner_all);
    fs::remove_all(Folder);
    MainWindowTest::TearDown();
  }

  void Settle() {
    // Handling one event may post another, so a single round may not be enough. The count is
    // fixed: nothing here waits for a condition.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
  }

  // Rows "1", "3", "3" after a deletion: numbers as they stand, one of them repeated.
  void AddRows() {
    for (const char* time : {"00:00:01.000", "00:00:02.500", "00:00:03.250"}) {
      CurrentTimeText = time;
      Window->AppendLogRow("Next");
    }
    // Index 1 is the row numbered 2. Two rows remain, so the append below brings the count to 3
    // and repeats that number.
    Window->czasy->Items().Delete(1);
    CurrentTimeText = "00:00:04.000";
    Window->AppendLogRow("Stop");
  }

  // Clicks Save, presses Key in the menu and lets the chosen export run to its end.
  void ChooseFromSaveMenu(Qt::Key Key) {
    Window->Wyeksportuj->Click();
    Settle();
    // A failed ASSERT leaves only this helper; the calling test carries on with its own checks.
    ASSERT_NE(Window->ZapisPM->Menu(), nullptr);
    ASSERT_TRUE(Window->ZapisPM->Menu()->isVisible());
    QTest::keyClick(Window->ZapisPM->Menu(), Key);
    Settle();
  }

  std::string In(const std::string& Name) const { return (Folder / Name).string(); }

  fs::path Folder;
};

TEST_F(ExportTest, SaveOpensItsMenuBelowThePictureAlsoFromTheCaption) {
  const QPoint origin = Window->Widget()->mapToGlobal(QPoint(0, 0));
  for (TControl* control :
       {static_cast<TControl*>(Window->Wyeksportuj), static_cast<TControl*>(Window->Label3)}) {
    control->Click();
    Settle();
    QMenu* menu = Window->ZapisPM->Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible()) << control->Name();
    EXPECT_EQ(menu->pos(), origin + QPoint(370, 373)) << control->Name();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "&Save as Text...");
    EXPECT_EQ(menu->actions()[1]->text(), "S&ave as Image...");
    // Escape closes the menu without choosing, so the second control starts with no menu open.
    QTest::keyClick(menu, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(menu->isVisible());
  }
  EXPECT_TRUE(Shown.empty());
}

TEST_F(ExportTest, SaveAsTextWritesTheLogAndAddsTheExtension) {
  AddRows();
  const std::vector<std::string> before = Rows();
  AnswerFileDialog(In("times"));
  ChooseFromSaveMenu(Qt::Key_S);
  EXPECT_TRUE(Shown.empty());
  // The header has two tabs before "Action" where the rows have one, and lines end in CR LF; the
  // comparison is byte for byte.
  EXPECT_EQ(ReadFileBytes(In("times.txt")), ToBytes("#\tTime\t\tAction\r\n"
                                                    "1\t00:00:01.000\tNext\r\n"
                                                    "3\t00:00:03.250\tNext\r\n"
                                                    "3\t00:00:04.000\tStop\r\n"));
  EXPECT_EQ(Rows(), before);
}

TEST_F(ExportTest, AnExistingLongerFileIsReplacedWhole) {
  std::ofstream(In("old.txt")) << std::string(5000, 'x');
  AnswerFileDialog(In("old.txt"));
  ChooseFromSaveMenu(Qt::Key_S);
  EXPECT_TRUE(Shown.empty());
  // The empty log gives just the 16-byte header. Writing over the old file without truncating it
  // would leave 4984 of its 5000 bytes behind.
  EXPECT_EQ(ReadFileBytes(In("old.txt")), ToBytes("#\tTime\t\tAction\r\n"));
}

TEST_F(ExportTest, CancellingTheDialogWritesAndShowsNothing) {
  AddRows();
  DialogVisit visit;
  CancelFileDialog(&visit);
  ChooseFromSaveMenu(Qt::Key_S);
  // Without this check the test would also pass if the menu never opened a dialog.
  EXPECT_TRUE(visit.Shown);
  EXPECT_TRUE(fs::is_empty(Folder));
  EXPECT_TRUE(Shown.empty());
}

TEST_F(ExportTest, FailuresShowTheirMessageAndKeepTheLog) {
  // Opening /dev/full succeeds and writing to it fails, so that case reaches the write error; the
  // other two fail while creating the file.
  struct Case {
    const char* name;
    std::string typed;
    std::string message;
    bool needsNonRoot = false;
  } cases[] = {
      {"missing folder", In("missing/times"),
       "Cannot create file \"" + In("missing/times.txt") + "\". No such file or directory"},
      {"no permission", In("locked/times"),
       "Cannot create file \"" + In("locked/times.txt") + "\". Permission denied", true},
      {"full disk", "/dev/full", "Stream write error"},
  };
  fs::create_directories(Folder / "locked");
  // Without write permission no file can be created in the folder, while read and execute still
  // let is_empty list it at the end.
  fs::permissions(Folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  AddRows();
  const std::vector<std::string> before = Rows();
  for (const Case& c : cases) {
    // Root may write anywhere: the test command runs this test once more as a user without
    // privileges (log.export-unprivileged), where the case is checked.
    if (c.needsNonRoot && ::geteuid() == 0) continue;
    Shown.clear();
    AnswerFileDialog(c.typed);
    ChooseFromSaveMenu(Qt::Key_S);
    EXPECT_EQ(Shown, std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(Rows(), before) << c.name;
  }
  EXPECT_FALSE(fs::exists(Folder / "missing"));
  EXPECT_TRUE(fs::is_empty(Folder / "locked"));
}

TEST_F(ExportTest, SaveAsImageWritesTheLogsPictureAndAddsTheExtension) {
  AddRows();
  const std::vector<std::string> before = Rows();
  AnswerFileDialog(In("picture"));
  ChooseFromSaveMenu(Qt::Key_A);
  EXPECT_TRUE(Shown.empty());
  QImage picture(QString::fromStdString(In("picture.jpg")), "JPG");
  ASSERT_FALSE(picture.isNull());
  // The height depends on the font's line height at this screen's resolution, so it is measured
  // here. Header and three rows make four lines: with h = 18 that is 4 * 26 + 24 = 128 pixels.
  TBitmap measure;
  const int h = SelectImageExportFont(*measure.Canvas(), ScreenLogicalDpi());
  EXPECT_EQ(picture.size(), QSize(560, 4 * (h + 8) + 24));
  EXPECT_EQ(Rows(), before);
}

TEST_F(ExportTest, ImageFailuresShowTheirMessageAndWriteNothing) {
  // Too many rows for a JPEG's height: an existing file of the chosen name stays as it was.
  for (int i = 0; i < 2518; ++i) Window->AppendLogRow("Next");
  std::ofstream(In("kept.jpg")) << "kept";
  AnswerFileDialog(In("kept.jpg"));
  ChooseFromSaveMenu(Qt::Key_A);
  // With a line height of 18 pixels, 2518 rows need 65518 pixels, above libjpeg's limit of 65500;
  // 2517 rows would need 65492 and fit.
  EXPECT_EQ(Shown, std::vector<std::string>{"JPEG error #41"});
  EXPECT_EQ(ReadFileBytes(In("kept.jpg")), ToBytes("kept"));
  EXPECT_EQ(Window->czasy->Items().Count(), 2518);

  // Emptying the log brings the picture back under the height limit, so the next export fails on
  // the missing folder instead.
  Window->UsunWszystkieClick(Window);
  Shown.clear();
  AnswerFileDialog(In("missing/picture"));
  ChooseFromSaveMenu(Qt::Key_A);
  EXPECT_EQ(Shown, std::vector<std::string>{"Cannot create file \"" + In("missing/picture.jpg") +
                                            "\". No such file or directory"});
  EXPECT_FALSE(fs::exists(Folder / "missing"));
}

}  // namespace
