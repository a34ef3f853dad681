// The skin program's layout: each rectangle from the control of its name in the form, and a
// clear word, naming the control and the place, for a form that lacks what the skin needs.
#include <array>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "tools/skin/SkinLayout.h"

namespace {

// A control's name in the form and a function that picks its rectangle out of the layout. A
// function is used rather than a pointer to member because that could not reach an array element
// such as bars[0].
struct Control {
  const char* name;
  QRect (*field)(const SkinLayout&);
};

// Control i of the test form stands at (100 + i, 200 + i) and is 30 + i wide and 50 + i high, so
// that a control read into the wrong field shows, and each property's line is unique.
const std::array<Control, 15> kControls{{
    {"ipng", [](const SkinLayout& l) { return l.dial; }},
    {"punkt", [](const SkinLayout& l) { return l.dot; }},
    {"czas", [](const SkinLayout& l) { return l.readout; }},
    {"czasy", [](const SkinLayout& l) { return l.list; }},
    {"StartStop", [](const SkinLayout& l) { return l.startStop; }},
    {"Reset", [](const SkinLayout& l) { return l.reset; }},
    {"Next", [](const SkinLayout& l) { return l.next; }},
    {"Minimalizuj", [](const SkinLayout& l) { return l.minimise; }},
    {"Zamknij", [](const SkinLayout& l) { return l.close; }},
    {"UsunZaznaczone", [](const SkinLayout& l) { return l.bars[0]; }},
    {"UsunWszystkie", [](const SkinLayout& l) { return l.bars[1]; }},
    {"Wyeksportuj", [](const SkinLayout& l) { return l.bars[2]; }},
    {"Label1", [](const SkinLayout& l) { return l.captions[0]; }},
    {"Label2", [](const SkinLayout& l) { return l.captions[1]; }},
    {"Label3", [](const SkinLayout& l) { return l.captions[2]; }},
}};

// Reset is control 5, for example, and stands at (105, 205), 35 wide and 55 high.
QRect Expected(size_t i) {
  const int n = int(i);
  return QRect(100 + n, 200 + n, 30 + n, 50 + n);
}

std::string TestForm() {
  std::string text =
      "object Okno: TOkno\n"
      "  ClientWidth = 444\n"
      "  ClientHeight = 383\n"
      "  TransparentColorValue = 5649426\n";  // 0x563412: red 0x12, green 0x34, blue 0x56
  for (size_t i = 0; i < kControls.size(); ++i) {
    const QRect r = Expected(i);
    text += std::string("  object ") + kControls[i].name + ": TControl\n" +
            "    Left = " + std::to_string(r.x()) + "\n    Top = " + std::to_string(r.y()) +
            "\n    Width = " + std::to_string(r.width()) +
            "\n    Height = " + std::to_string(r.height()) + "\n";
    if (std::string(kControls[i].name).starts_with("Label"))
      text += std::string("    Caption = 'Caption of ") + kControls[i].name + "'\n";
    // Compared whole, since "czas" is another control and must get no columns.
    if (std::string(kControls[i].name) == "czasy")
      text +=
          "    Columns = <\n"
          "      item\n        Caption = '#'\n        Width = 22\n      end\n"
          "      item\n        Caption = 'Time'\n        Width = 80\n      end>\n";
    text += "  end\n";
  }
  return text + "end\n";
}

TEST(SkinLayoutTest, ReadsEachRectangleFromTheControlOfItsName) {
  const SkinLayout layout = ReadSkinLayout(TestForm());
  for (size_t i = 0; i < kControls.size(); ++i) {
    // Names the control in a failure, which would otherwise show only two rectangles.
    SCOPED_TRACE(kControls[i].name);
    EXPECT_EQ(kControls[i].field(layout), Expected(i));
  }
  // The centre is that of the QRectF, (115, 225) here; QRect::center() works in whole pixels and
  // would give (114, 224).
  EXPECT_EQ(layout.DialCentre(), QRectF(Expected(0)).center());
}

TEST(SkinLayoutTest, ReadsTheWindowTheListsColumnsAndTheCaptions) {
  const SkinLayout layout = ReadSkinLayout(TestForm());
  EXPECT_EQ(layout.window, QSize(444, 383));
  // The form's number keeps red in its lowest byte while a QRgb keeps it above green and blue, so
  // three different values show a swapped order.
  EXPECT_EQ(layout.key, qRgb(0x12, 0x34, 0x56));
  ASSERT_EQ(layout.columns.size(), 2u);
  EXPECT_EQ(layout.columns[0].caption, QStringLiteral("#"));
  EXPECT_EQ(layout.columns[0].width, 22);
  EXPECT_EQ(layout.columns[1].caption, QStringLiteral("Time"));
  EXPECT_EQ(layout.columns[1].width, 80);
  EXPECT_EQ(layout.captionTexts[0], QStringLiteral("Caption of Label1"));
  EXPECT_EQ(layout.captionTexts[2], QStringLiteral("Caption of Label3"));
}

struct BadForm {
  const char* name;
  // Only the first occurrence is replaced, so this text must first occur at the place meant.
  const char* from;  // replaced in the test form by `to`
  const char* to;
  const char* message;
};

// Without this GoogleTest would print the bytes of the struct, which are only pointers.
void PrintTo(const BadForm& form, std::ostream* out) {
  *out << form.name;
}

class SkinLayoutBadFormTest : public testing::TestWithParam<BadForm> {};

TEST_P(SkinLayoutBadFormTest, IsRefusedNamingWhatIsWrongAndWhere) {
  std::string text = TestForm();
  const size_t at = text.find(GetParam().from);
  // A row whose text has dropped out of the test form fails here, not later as a form that was
  // unexpectedly accepted.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::string(GetParam().from).size(), GetParam().to);
  try {
    ReadSkinLayout(text);
    // Reached only if nothing was thrown. FAIL() returns from the test and is not itself caught
    // below.
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SkinLayout, SkinLayoutBadFormTest,
    testing::Values(
        BadForm{"MissingControl", "object Reset:", "object Reset2:",
                "Error reading Okno at line 1, column 1: no control named Reset"},
        BadForm{"MissingProperty", "Top = 206", "Tip = 206",
                "Error reading Next at line 50, column 3: Top is missing"},
        BadForm{"TextForANumber", "Width = 35", "Width = '35'",
                "Error reading Reset.Width at line 47, column 13: a 32-bit integer expected, "
                "not vaString"},
        BadForm{"NumberBeyond32Bits", "Left = 102", "Left = 4294967296",
                "Error reading czas.Left at line 18, column 12: a 32-bit integer expected, "
                "not vaInt64"},
        BadForm{"EmptyControl", "Height = 57", "Height = 0",
                "Error reading Minimalizuj.Height at line 60, column 14: a positive size "
                "expected, not 0"},
        BadForm{"EmptyWindow", "ClientWidth = 444", "ClientWidth = -1",
                "Error reading Okno.ClientWidth at line 2, column 17: a positive size expected, "
                "not -1"},
        BadForm{"ColumnWithoutWidth", "Width = 80", "MinWidth = 80",
                "Error reading czasy.Columns[1] at line 33, column 7: Width is missing"},
        BadForm{
            "NumberForACaption", "Caption = 'Caption of Label2'", "Caption = 2",
            "Error reading Label2.Caption at line 98, column 15: a string expected, not vaInt8"},
        BadForm{"ColumnsNotACollection", "Columns = <", "Columns = 3\n    Other = <",
                "Error reading czasy.Columns at line 28, column 15: a collection expected, not "
                "vaInt8"},
        BadForm{"NotAForm", "  object Reset: TControl", "  object Reset TControl",
                "Expected '=' but found 'Left' on line 45, column 5"}),
    [](const testing::TestParamInfo<BadForm>& info) { return info.param.name; });

// The directory doesn't exist either, so the open fails with the system's own text for a missing
// path. EFOpenError is caught by its own type, so an error of an unrelated type fails the test.
TEST(SkinLayoutTest, AFormThatCannotBeOpenedSaysWhichAndWhy) {
  try {
    LoadSkinLayout("/nonexistent/ZelmorKod.dfm");
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(),
              "Cannot open file \"/nonexistent/ZelmorKod.dfm\". No such file or directory");
  }
}

}  // namespace
