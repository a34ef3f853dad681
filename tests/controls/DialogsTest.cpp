/*
 * Drives the save dialog without a user and checks the path it reports, and checks how a filter is
 * rewritten in Qt's form. The dialog tests work in a temporary folder and follow one order: set up
 * the answer, call Execute, then read FileName. A DialogVisit handed over with the answer brings
 * back what the dialog proposed, so it is read only after Execute.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "platform/controls/Dialogs.h"
#include "tests/DialogDriver.h"

namespace {

namespace fs = std::filesystem;

TEST(QtNameFilters, EachPairBecomesOneEntry) {
  EXPECT_EQ(QtNameFilters("Text (.txt)|*.txt"), "Text (.txt) (*.txt)");
  EXPECT_EQ(QtNameFilters("Image JPEG (*.jpg)|*.jpg"), "Image JPEG (*.jpg) (*.jpg)");
  // Semicolons between patterns become spaces, and entries are joined by two semicolons: four
  // parts give two entries.
  EXPECT_EQ(QtNameFilters("Pictures|*.jpg;*.png|All|*"), "Pictures (*.jpg *.png);;All (*)");
  EXPECT_EQ(QtNameFilters(""), "");
}

class SaveDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseLatestCommonDialogs = false;
    // The process id keeps test processes running at the same time out of each other's folder;
    // remove_all clears what an earlier run with the same id left behind.
    Folder = fs::temp_directory_path() / ("vintaro-dialog-" + std::to_string(::getpid()));
    fs::remove_all(Folder);
    // The dot in the folder's name must not count as an extension: with.dot/times still becomes
    // with.dot/times.txt.
    fs::create_directories(Folder / "with.dot");
    Dialog.SetFilter("Text (.txt)|*.txt");
    Dialog.SetDefaultExt(".txt");
  }
  void TearDown() override { fs::remove_all(Folder); }

  std::string In(const std::string& Name) const { return (Folder / Name).string(); }

  fs::path Folder;
  TSaveDialog Dialog{nullptr};
};

TEST_F(SaveDialogTest, DefaultExtensionGoesOnlyOnANameWithoutOne) {
  std::ofstream(In("existing")) << "x";
  // A fifo exists under the typed name without being a regular file, so no extension may be added.
  ASSERT_EQ(::mkfifo(In("fifo").c_str(), 0600), 0);
  struct Case {
    std::string typed, chosen;
  } cases[] = {
      {In("times"), In("times.txt")},
      {In("times.log"), In("times.log")},
      {In("with.dot/times"), In("with.dot/times.txt")},
      // A file of the typed name is another file, never the one to replace.
      {In("existing"), In("existing.txt")},
      // What is not a regular file is taken as typed.
      {In("fifo"), In("fifo")},
      {"/dev/full", "/dev/full"},
  };
  for (const Case& c : cases) {
    AnswerFileDialog(c.typed);
    ASSERT_TRUE(Dialog.Execute()) << c.typed;
    EXPECT_EQ(Dialog.FileName(), c.chosen);
  }
}

TEST_F(SaveDialogTest, ProposesTheLastConfirmedPathAndKeepsItWhenCancelled) {
  DialogVisit first, second, third;
  AnswerFileDialog(In("first"), &first);
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_EQ(first.ProposedName, "");
  // The filter shows as its description alone.
  EXPECT_EQ(first.Filter, "Text (.txt)");

  CancelFileDialog(&second);
  EXPECT_FALSE(Dialog.Execute());
  EXPECT_TRUE(second.Shown);
  EXPECT_EQ(Dialog.FileName(), In("first.txt"));

  AnswerFileDialog(In("second"), &third);
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_EQ(third.ProposedDirectory, Folder.string());
  // The proposal is the confirmed path with its added extension, split into folder and name; the
  // cancelled visit in between did not clear it.
  EXPECT_EQ(third.ProposedName, "first.txt");
  EXPECT_EQ(Dialog.FileName(), In("second.txt"));
}

TEST_F(SaveDialogTest, AnExistingFileIsChosenWithoutAQuestion) {
  std::ofstream(In("old.txt")) << "old";
  AnswerFileDialog(In("old.txt"));
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_EQ(Dialog.FileName(), In("old.txt"));
  // A question about replacing the file would still be open here as a modal widget.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SaveDialogTest, TwoDialogsRememberSeparately) {
  TSaveDialog other(nullptr);
  other.SetDefaultExt(".jpg");
  AnswerFileDialog(In("a"));
  ASSERT_TRUE(Dialog.Execute());
  DialogVisit visit;
  AnswerFileDialog(In("b"), &visit);
  ASSERT_TRUE(other.Execute());
  // The first dialog has already confirmed a.txt, so a shared memory would show up here as a
  // proposed name.
  EXPECT_EQ(visit.ProposedName, "");
  EXPECT_EQ(other.FileName(), In("b.jpg"));
  EXPECT_EQ(Dialog.FileName(), In("a.txt"));
}

}  // namespace
