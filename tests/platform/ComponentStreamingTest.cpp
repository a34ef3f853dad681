// Reading live components from a form description and writing them back, through their
// published properties, DefineProperties, fields and handlers.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/Filer.h"
#include "platform/FormReader.h"
#include "platform/FormWriter.h"
#include "tests/TestSupport.h"

namespace {

// The streamed name is found by position, so the names below must stay in the order of the
// enumerators.
enum TBorderStyle { bsNone, bsSingle, bsSizeable };
const TEnumInfo BorderStyles{{"bsNone", "bsSingle", "bsSizeable"}};
const TEnumInfo FontStyles{{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
enum TLevel { lvNone, lvFastest, lvDefault, lvMax };
// The names in a form begin with "cl", the enumerators with "lv"; only their positions tie them
// together.
const TEnumInfo Levels{{"clNone", "clFastest", "clDefault", "clMax"}};

// A nested object without a name or owner. Its property appears in a form under a dotted name,
// Font.Style.
class TTestFont : public TPersistent {
  VCL_CLASS(TTestFont, TPersistent)
 public:
  uint32_t Style = 0;
};

// The default of 0 is the empty set, so a font without styles writes nothing.
const TClassInfo& TTestFont::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TTestFont, TPersistent>("TTestFont", [](auto& c) {
    c.Set("Style", FontStyles, &TTestFont::Style, &TTestFont::Style, 0u);
  });
  return info;
}

// An item with a binary property, written only when it has bytes.
class TTestItem : public TCollectionItem {
  VCL_CLASS(TTestItem, TCollectionItem)
 public:
  explicit TTestItem(TCollection& Collection) : TCollectionItem(Collection) {}
  // The same value is declared as the default in StaticClass. The two must agree: a property at
  // its default is left out when writing, so a new item has to start with it to read back the
  // same.
  TLevel Compression = lvDefault;
  std::string Caption, Name;
  int32_t Width = 0;
  std::vector<uint8_t> Stored;

  // The base class defines its properties first, then the item adds its own: one function to read,
  // one to write, and a condition that decides whether anything is written.
  void DefineProperties(TFiler& Filer) override {
    TCollectionItem::DefineProperties(Filer);
    Filer.DefineBinaryProperty(
        "StoredItem",
        [this](TStream& s) {
          // The stream holds just this property's bytes, so its size is the length to read.
          // Nothing is interpreted: the third item of the fixture keeps 5, 0, 0, 0 in front of
          // "Hello".
          Stored.resize(static_cast<size_t>(s.Size()));
          s.ReadBuffer(Stored.data(), s.Size());
        },
        [this](TStream& s) { s.WriteBuffer(Stored.data(), static_cast<int64_t>(Stored.size())); },
        !Stored.empty());
  }
};

const TClassInfo& TTestItem::StaticClass() {
  static const TClassInfo info =
      BuildClassInfo<TTestItem, TCollectionItem>("TTestItem", [](auto& c) {
        // The word template is needed because the type of c is only known when the lambda is
        // instantiated; without it the < would be read as a comparison.
        c.template Enum<TLevel>("Compression", Levels, &TTestItem::Compression,
                                &TTestItem::Compression, lvDefault);
        c.String("Caption", &TTestItem::Caption, std::string());
        c.Integer("Width", &TTestItem::Width, 0);
        c.String("Name", &TTestItem::Name, std::string());
      });
  return info;
}

// A component with two collections, of which one is written, and with a parent that is kept apart
// from its owner.
class TChild : public TComponent {
  VCL_CLASS(TChild, TComponent)
 public:
  explicit TChild(TComponent* Owner) : TComponent(Owner) {}
  std::string Caption;
  TCollection Items{TTestItem::StaticClass()};
  TCollection Empty{TTestItem::StaticClass()};
  // Not owned. The parent gives the nesting in the form, while the owner destroys the component:
  // the grandchild's parent is the child, but both belong to the form.
  TComponent* Parent = nullptr;
  void SetParentComponent(TComponent* P) override { Parent = P; }
  // The writer depends on this to place a component below its parent, so a component built by hand
  // needs Parent set before it is written.
  TComponent* GetParentComponent() const override { return Parent; }
  TCollection* GetItems() { return &Items; }
  TCollection* GetEmpty() { return &Empty; }
};

const TClassInfo& TChild::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TChild, TComponent>("TChild", [](auto& c) {
    c.String("Caption", &TChild::Caption, std::string());
    c.Object("Items", &TChild::GetItems);
    // The fixture's child carries Items and its grandchild an empty Empty collection.
    c.StoredWhen([](TChild& o) { return o.Items.Count() > 0; });
    // The two conditions exclude each other, so exactly one of Items and Empty is written for a
    // child, even when both collections are empty.
    c.Object("Empty", &TChild::GetEmpty);
    c.StoredWhen([](TChild& o) { return o.Items.Count() == 0; });
  });
  return info;
}

// The root of the tests, with a published property for each kind of value, fields for its two
// components and a handler. The members are public so that the tests can compare them directly.
class TSampleForm : public TComponent {
  VCL_CLASS(TSampleForm, TComponent)
 public:
  TSampleForm() : TComponent(nullptr) {}
  int32_t Left = 0, Top = 0, Width = 0, Height = 0, HelpContext = 0, ClientWidth = 0,
          ClientHeight = 0, Color = 0, Big = 0;
  int64_t Huge = 0;
  double Ratio = 0;
  std::string Caption, Hint, Long, Empty;
  // This and several fields below start with values other than those the fixture holds, such as
  // bsNone for the border and an empty set for Anchors, so a property that was skipped when
  // reading would be noticed.
  TBorderStyle BorderStyle = bsSizeable;
  bool Visible = true, Enabled = false;
  TComponent* PopupMenu = nullptr;
  TTestFont Font;
  uint32_t Anchors = 3;
  TNotifyEvent OnCreate;
  // Kept as the value that was read, not converted, so it can be handed back unchanged when
  // writing.
  FormValue Lines;
  std::vector<uint8_t> Data;
  TChild* Child = nullptr;
  TChild* Grandchild = nullptr;
  // Counts the calls of FormCreate, which shows that the event really reaches this object.
  int Created = 0;

  void FormCreate(TObject*) { ++Created; }
  TTestFont* GetFont() { return &Font; }
  TComponent* GetPopupMenu() { return PopupMenu; }
  void SetPopupMenu(TComponent* c) { PopupMenu = c; }

  void DefineProperties(TFiler& Filer) override {
    // The condition is true only once a list has been read or set, so a new form writes no Lines.
    Filer.DefineProperty(
        "Lines", [this](const FormValue& v) { Lines = v; }, [this] { return Lines; },
        Lines.Type == TValueType::vaList);
    Filer.DefineBinaryProperty(
        "Data",
        [this](TStream& s) {
          Data.resize(static_cast<size_t>(s.Size()));
          s.ReadBuffer(Data.data(), s.Size());
        },
        [this](TStream& s) { s.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size())); },
        !Data.empty());
  }
};

// Registration order is the order of writing, and the byte comparison with the fixture depends on
// it. Most properties have no default here and are therefore always written.
const TClassInfo& TSampleForm::StaticClass() {
  static const TClassInfo info =
      BuildClassInfo<TSampleForm, TComponent>("TSampleForm", [](auto& c) {
        using F = TSampleForm;
        for (auto [name, field] : {std::pair{"Left", &F::Left},
                                   {"Top", &F::Top},
                                   {"Width", &F::Width},
                                   {"Height", &F::Height}})
          c.Integer(name, field);
        // Stands between the two loops because it has to be written after Height and before
        // HelpContext. It goes through a getter and a setter, unlike the plain fields around it.
        c.Integer("Tag", &F::Tag, &F::SetTag);
        for (auto [name, field] : {std::pair{"HelpContext", &F::HelpContext},
                                   {"ClientWidth", &F::ClientWidth},
                                   {"ClientHeight", &F::ClientHeight},
                                   {"Color", &F::Color},
                                   {"Big", &F::Big}})
          c.Integer(name, field);
        c.Int64("Huge", &F::Huge, &F::Huge);
        c.Float("Ratio", &F::Ratio, &F::Ratio);
        for (auto [name, field] : {std::pair{"Caption", &F::Caption},
                                   {"Hint", &F::Hint},
                                   {"Long", &F::Long},
                                   {"Empty", &F::Empty}})
          c.String(name, field);
        c.template Enum<TBorderStyle>("BorderStyle", BorderStyles, &F::BorderStyle,
                                      &F::BorderStyle);
        c.Boolean("Visible", &F::Visible);
        c.Boolean("Enabled", &F::Enabled);
        c.template Component<TComponent>("PopupMenu", &F::GetPopupMenu, &F::SetPopupMenu, false);
        c.Object("Font", &F::GetFont);
        // Borrows the names of the font styles. Without a declared default even the empty set is
        // written, unlike Font.Style.
        c.Set("Anchors", FontStyles, &F::Anchors, &F::Anchors);
        c.Event("OnCreate", &F::OnCreate);
        // Ties a component's name in the form to the pointer that receives it. A component with no
        // such field is an error, and so is a field that is still empty after reading.
        c.Field("Child", &F::Child);
        c.Field("Grandchild", &F::Grandchild);
        // Lets an event find its handler by name; a name not registered here is refused when
        // reading.
        c.Method("FormCreate", &F::FormCreate);
      });
  return info;
}

std::vector<uint8_t> Fixture() {
  return ReadFileBytes(VINTARO_TEST_DATA "/forms/values.bin");
}

TEST(ComponentStreamingTest, ReadsTheFixtureIntoLiveComponents) {
  TSampleForm form;
  const auto bytes = Fixture();
  ReadComponentRes(form, bytes.data(), bytes.size());

  EXPECT_EQ(form.Name(), "Sample");
  EXPECT_EQ(form.Top, -1);
  // These numbers lie just outside the smaller integer sizes: -129 no longer fits 8 bits, -32769
  // no longer 16, and 4294967296 is 2 to the power of 32. Together they make the reader handle
  // each width.
  EXPECT_EQ(form.Tag(), -129);
  EXPECT_EQ(form.ClientHeight, -32769);
  EXPECT_EQ(form.Color, 8794333);
  EXPECT_EQ(form.Big, 2147483647);
  EXPECT_EQ(form.Huge, 4294967296);
  EXPECT_DOUBLE_EQ(form.Ratio, 0.25);
  EXPECT_EQ(form.Caption, "It's a string");
  EXPECT_EQ(form.Hint, "Tab\tand\r\nline");
  // 263 characters are more than a one-byte length can count, so this covers the long form of a
  // string.
  EXPECT_EQ(form.Long, std::string(263, 'a'));
  EXPECT_EQ(form.BorderStyle, bsNone);
  EXPECT_FALSE(form.Visible);
  EXPECT_TRUE(form.Enabled);
  // The set is a bit mask: 3 has the two lowest bits set, so two styles are on.
  EXPECT_EQ(form.Font.Style, 3u);
  EXPECT_EQ(form.Anchors, 0u);
  ASSERT_EQ(form.Lines.List.size(), 3u);
  EXPECT_EQ(form.Data, (std::vector<uint8_t>{3, 0, 0, 0, 1, 2, 3, 4}));

  // The handler is bound to this form by name.
  EXPECT_EQ(form.OnCreate.Name, "FormCreate");
  // Calls through the event, not FormCreate directly, so the binding itself is tested.
  form.OnCreate(&form);
  EXPECT_EQ(form.Created, 1);

  // Components are created through the registry, owned by the form and stored in its fields.
  ASSERT_NE(form.Child, nullptr);
  ASSERT_NE(form.Grandchild, nullptr);
  EXPECT_EQ(form.Child->Owner(), &form);
  // The form owns the grandchild too, although it is nested inside the child.
  EXPECT_EQ(form.Grandchild->Owner(), &form);
  EXPECT_EQ(form.Grandchild->Parent, form.Child);
  ASSERT_EQ(form.Child->Items.Count(), 3);
  auto* third = static_cast<TTestItem*>(form.Child->Items.Items(2));
  EXPECT_EQ(third->Compression, lvNone);
  EXPECT_EQ(third->Name, "wskaz");
  EXPECT_EQ(third->Stored, (std::vector<uint8_t>{5, 0, 0, 0, 'H', 'e', 'l', 'l', 'o'}));
  EXPECT_EQ(static_cast<TTestItem*>(form.Child->Items.Items(1))->Width, 80);
  // The loading state has to be over for the form and its child once reading returns.
  EXPECT_FALSE(form.IsLoading());
  EXPECT_FALSE(form.Child->IsLoading());
}

// Nothing is changed between reading and writing, so a difference points to a lost value, a
// changed order or a wrong decision about what to leave out.
TEST(ComponentStreamingTest, WritesTheFixtureBackByteForByte) {
  TSampleForm form;
  const auto bytes = Fixture();
  ReadComponentRes(form, bytes.data(), bytes.size());
  EXPECT_EQ(WriteComponentRes(form), bytes);
}

TEST(ComponentStreamingTest, LeavesOutDefaultsAndEmptyBinaryProperties) {
  TSampleForm form;
  form.SetName("F");
  TChild* child = new TChild(&form);
  child->SetName("Child");
  // The constructor only sets the owner; without a parent the child would not be placed below the
  // form.
  child->Parent = &form;
  form.Child = child;
  auto* item = static_cast<TTestItem*>(child->Items.Add());
  item->Width = 7;  // Compression, Caption and Name keep their defaults; no stored bytes
  const FormObject tree = WriteRootComponent(form);
  // Gives the tree before it is turned into bytes, so the properties can be checked by name.
  ASSERT_EQ(tree.Children.size(), 1u);
  // Items comes first because the child's Caption is empty, its default, and is left out.
  const FormValue& items = tree.Children[0].Properties.at(0).Value;
  ASSERT_EQ(tree.Children[0].Properties.at(0).Name, "Items");
  ASSERT_EQ(items.Items.size(), 1u);
  ASSERT_EQ(items.Items[0].Properties.size(), 1u);
  EXPECT_EQ(items.Items[0].Properties[0].Name, "Width");
  // Properties with no declared default are always written, in declaration order.
  std::vector<std::string> names;
  for (const FormProperty& p : tree.Properties) names.push_back(p.Name);
  EXPECT_EQ(names.front(), "Left");
  // Left, Top, Width and Height take places 0 to 3.
  EXPECT_EQ(names.at(4), "Tag");
  EXPECT_NE(std::find(names.begin(), names.end(), "Anchors"), names.end());     // [] has no default
  EXPECT_EQ(std::find(names.begin(), names.end(), "Font.Style"), names.end());  // [] is its default
  EXPECT_EQ(std::find(names.begin(), names.end(), "Data"), names.end());
}

// One small form per failure, each read into a fresh TSampleForm.
struct BadForm {
  // Also becomes the name of the test, with spaces replaced.
  const char* Case;
  const char* Text;
  const char* Expected;  // a piece of the message
};

class ComponentReadErrorTest : public ::testing::TestWithParam<BadForm> {};

TEST_P(ComponentReadErrorTest, FailsWithAClearMessage) {
  const BadForm& c = GetParam();
  TSampleForm form;
  // Stands outside the try block: each text must convert without error, so that the failure comes
  // from reading the components.
  const auto bytes = TextFormToBinary(c.Text);
  try {
    ReadComponentRes(form, bytes.data(), bytes.size());
    FAIL() << "no error for " << c.Case;
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find(c.Expected), std::string::npos) << e.Message();
    // Every message must also say where in the binary form the reading failed.
    EXPECT_NE(e.Message().find("at byte "), std::string::npos) << e.Message();
  }
}

// Byte 18 is where the first property starts: 4 bytes of signature, 1 + 11 for the class name with
// its length, 1 + 1 for "S". The case with the unknown reference includes both components, since
// an empty field would be an error of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentReadErrorTest,
    ::testing::Values(
        BadForm{"unknown property", "object S: TSampleForm\n  Nope = 1\nend\n",
                "Error reading S.Nope at byte 18: Property Nope does not exist"},
        BadForm{"string for an integer", "object S: TSampleForm\n  Left = 'x'\nend\n",
                "S.Left at byte 18: Invalid property value"},
        BadForm{"integer too wide", "object S: TSampleForm\n  Left = 4294967296\nend\n",
                "Invalid property value"},
        BadForm{"unknown enumeration value",
                "object S: TSampleForm\n  BorderStyle = bsRound\nend\n", "S.BorderStyle at byte"},
        BadForm{"unknown set member", "object S: TSampleForm\n  Font.Style = [fsWide]\nend\n",
                "S.Font.Style at byte"},
        BadForm{"nested property of a non-object", "object S: TSampleForm\n  Left.X = 1\nend\n",
                "Property Left does not exist"},
        BadForm{"binary property given a string", "object S: TSampleForm\n  Data = 'x'\nend\n",
                "S.Data at byte 18: Invalid property value"},
        BadForm{"unknown handler", "object S: TSampleForm\n  OnCreate = FormDestroy\nend\n",
                "has no handler named FormDestroy"},
        BadForm{"unknown class", "object S: TSampleForm\n  object Child: TNothing\n  end\nend\n",
                "Class TNothing not found"},
        BadForm{"component without a field",
                "object S: TSampleForm\n  object Other: TChild\n  end\nend\n",
                "has no field named Other"},
        BadForm{"field left empty", "object S: TSampleForm\n  object Child: TChild\n  end\nend\n",
                "no component for the field TSampleForm.Grandchild"},
        BadForm{"wrong root class", "object S: TChild\nend\n", "of class TChild, not TSampleForm"},
        BadForm{"duplicate component name",
                "object S: TSampleForm\n  object Child: TChild\n  end\n  object child: TChild\n  "
                "end\nend\n",
                "A component named child already exists"},
        BadForm{"unknown reference",
                "object S: TSampleForm\n  PopupMenu = Menu1\n  object Child: TChild\n  end\n"
                "  object Grandchild: TChild\n  end\nend\n",
                "No component named Menu1"},
        BadForm{"collection item property",
                "object S: TSampleForm\n  object Child: TChild\n    Items = <\n      item\n        "
                "Width = 'w'\n      end>\n  end\nend\n",
                "Child.Items[0].Width at byte"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "unknown property" becomes
      // "unknown_property". The cast in the loop is needed because isalnum is undefined for
      // negative characters.
      std::string name = info.param.Case;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A TSampleForm can only be read if both of its fields are filled, so texts meant to succeed
// include this.
constexpr const char* kFields =
    "  object Child: TChild\n  end\n  object Grandchild: TChild\n  end\n";

TEST(ComponentStreamingTest, ResolvesReferencesToLaterComponents) {
  TSampleForm form;
  // PopupMenu names a component that does not exist yet when the property is read, so the
  // reference can only be settled after the components have been created.
  const std::string text =
      std::string("object S: TSampleForm\n  PopupMenu = Grandchild\n") + kFields + "end\n";
  const auto bytes = TextFormToBinary(text);
  ReadComponentRes(form, bytes.data(), bytes.size());
  EXPECT_EQ(form.PopupMenu, form.Grandchild);
}

}  // namespace

namespace {

// The text spells the name DATA, the class declares Data. The braces hold hexadecimal digits, two
// to a byte, so 0102 gives the bytes 1 and 2.
TEST(ComponentStreamingTest, BinaryPropertiesAreMatchedWithoutRegardToCase) {
  TSampleForm form;
  const std::string text = std::string(
                               "object S: TSampleForm\n"
                               "  DATA = {0102}\n") +
                           kFields + "end\n";
  const auto bytes = TextFormToBinary(text);
  ReadComponentRes(form, bytes.data(), bytes.size());
  EXPECT_EQ(form.Data, (std::vector<uint8_t>{1, 2}));
  // Written back under the name the class declares, as type 10 with its byte count.
  const auto written = WriteComponentRes(form);
  // The leading 4 is the length of the name, and 2, 0, 0, 0 is the byte count in four bytes,
  // lowest first.
  const std::vector<uint8_t> expected{4, 'D', 'a', 't', 'a', 10, 2, 0, 0, 0, 1, 2};
  // Searched for inside the output, because the form's other properties are written around it.
  EXPECT_NE(std::search(written.begin(), written.end(), expected.begin(), expected.end()),
            written.end());
}

}  // namespace
