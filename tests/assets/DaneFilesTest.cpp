// Filling the stores of a form description from the files their items name, as the form
// compiler does for the main window.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "assets/DaneFiles.h"
#include "platform/Exceptions.h"
#include "platform/FormReader.h"
#include "platform/SysUtils.h"
#include "tests/TestSupport.h"

namespace {

// Runs the filling step on real files: a test writes pictures into its own temporary folder,
// parses a small form and lets FillStoresFromFiles change that form in place. The result is then
// read back as a store, compared as binary bytes, or expected to be an error. Files have to be
// written before the filling, and warnings gather in Warnings through the Warn callback.
class DaneFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, and the
    // finished name is taken from that same string.
    std::string pattern = ::testing::TempDir() + "/dane-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
  }
  void TearDown() override {
    // With an error code remove_all reports a failure instead of throwing it out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }

  void WriteFile(const std::string& Name, const std::string& Content) {
    // The temporary stream closes at the end of the statement, so the content is in the file
    // before anything reads it. Binary mode keeps line-end bytes unchanged.
    std::ofstream(Folder + "/" + Name, std::ios::binary) << Content;
  }

  // A window whose store names the files a.png (raw), oknon.bmp (clMax) and gone.png (missing),
  // and has one item without a file.
  static FormObject Form() {
    // Each call parses the text anew, so two forms share nothing. The zero figures are there to be
    // replaced by the filling.
    return ParseTextForm(
        "object Okno: TOkno\n"
        "  object Grafika: TDane\n"
        "    OriginalSize = 0\n"
        "    Ratio = '100%'\n"
        "    Size = 0\n"
        "    StoredItems = <\n"
        "      item\n"
        "        Compression = clNone\n"
        "        Name = 'punkt'\n"
        "        FileName = 'a.png'\n"
        "      end\n"
        "      item\n"
        "        Compression = clMax\n"
        "        Name = 'tlo'\n"
        "        FileName = 'oknon.bmp'\n"
        "      end\n"
        "      item\n"
        "        Compression = clNone\n"
        "        Name = 'zniknal'\n"
        "        FileName = 'gone.png'\n"
        "      end\n"
        "      item\n"
        "        Name = 'nofile'\n"
        "      end>\n"
        "  end\n"
        "end\n");
  }

  std::string Folder;
  std::vector<std::string> Warnings;
  TWarningSink Warn = [this](const std::string& m) { Warnings.push_back(m); };
};

std::string Content(TDaneItem& Item) {
  const TMemoryStream& stream = *Item.GetStream();
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

TEST_F(DaneFilesTest, ItemsGetTheirFilesAtTheirLevelAndMissingFilesLeaveThemEmpty) {
  const std::string png = "\x89PNG picture bytes";
  // A long run of one byte deflates to a tiny fraction of its 30002 bytes, which the limit of 1000
  // below relies on.
  const std::string bmp = "BM" + std::string(30000, '\xDD');
  WriteFile("a.png", png);
  WriteFile("oknon.bmp", bmp);
  FormObject form = Form();
  FillStoresFromFiles(form, Folder, Warn);

  // Four items give one warning: an item that names no file is not reported, only one whose file
  // is absent.
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("gone.png"), std::string::npos) << Warnings[0];
  EXPECT_NE(Warnings[0].find("zniknal"), std::string::npos);

  TDane store(nullptr);
  ReadComponentProperties(store, form.Children.at(0));
  TDaneItem& punkt = *store.ItemByName("punkt");
  TDaneItem& tlo = *store.ItemByName("tlo");
  EXPECT_EQ(punkt.FileSize(), static_cast<int32_t>(png.size()));
  EXPECT_EQ(punkt.Size(), static_cast<int32_t>(png.size()));
  EXPECT_EQ(tlo.FileSize(), static_cast<int32_t>(bmp.size()));
  EXPECT_LT(tlo.Size(), 1000);
  EXPECT_EQ(store.ItemByName("zniknal")->Size(), 0);
  EXPECT_EQ(store.ItemByName("nofile")->Size(), 0);
  // The store's figures are the writer's, not the text's.
  EXPECT_EQ(store.OriginalSize(), static_cast<int32_t>(png.size() + bmp.size()));
  // The filling also updates the form tree itself: the 0 in the text becomes 30020, the 18 bytes
  // of the PNG and the 30002 of the bitmap.
  const FormProperty& originalSize = form.Children[0].Properties.at(0);
  EXPECT_EQ(originalSize.Name, "OriginalSize");
  EXPECT_EQ(originalSize.Value.Int, store.OriginalSize());

  // Content comes last because GetStream decodes a compressed item in place, after which its Size
  // would be the full length.
  EXPECT_EQ(Content(punkt), png);
  EXPECT_EQ(Content(tlo), bmp);
}

TEST_F(DaneFilesTest, TheSameFilesGiveTheSameBytes) {
  WriteFile("a.png", "picture");
  WriteFile("oknon.bmp", "BM" + std::string(5000, 'q'));
  FormObject first = Form();
  FormObject second = Form();
  FillStoresFromFiles(first, Folder, Warn);
  FillStoresFromFiles(second, Folder, Warn);
  // Comparing the whole binary form catches anything that varies between runs over equal input,
  // not just different content.
  EXPECT_EQ(WriteBinaryForm(first), WriteBinaryForm(second));
}

TEST_F(DaneFilesTest, AFileThatExistsButCannotBeReadIsAnError) {
  WriteFile("a.png", "picture");
  // A folder in the file's place fails to open even for root, unlike a file without permission.
  ASSERT_TRUE(std::filesystem::create_directory(Folder + "/oknon.bmp"));
  FormObject form = Form();
  // An absent file only warns, but one that is there and cannot be opened must stop the filling
  // with an exception.
  const std::string message =
      MessageOf<EFOpenError>([&] { FillStoresFromFiles(form, Folder, Warn); });
  EXPECT_NE(message.find(Folder + "/oknon.bmp"), std::string::npos) << message;
#ifdef _WIN32
  // Opening a folder as a file fails with a different system error on Windows than elsewhere, so
  // the expected reason depends on the platform.
  EXPECT_NE(message.find(SystemErrorMessage(ERROR_ACCESS_DENIED)), std::string::npos) << message;
#else
  EXPECT_NE(message.find("Is a directory"), std::string::npos) << message;
#endif
}

}  // namespace
