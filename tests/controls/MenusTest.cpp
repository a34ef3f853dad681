/*
 * Opens a two-item popup menu under Qt and drives it with simulated key presses, checking where it
 * appears, which access key each item gets and when click handlers run. The fixture builds a fresh
 * menu for each of its tests, with handlers that log their caption in Clicks and note whether the
 * menu was still showing. Handlers arrive through the event loop, so a test calls Settle before it
 * looks for their effects.
 */
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/controls/Menus.h"

namespace {

class PopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Menu = std::make_unique<TPopupMenu>(nullptr);
    for (const char* caption : {"Save as Text...", "Save as Image..."}) {
      auto* item = new TMenuItem(Menu.get());
      item->SetCaption(caption);
      item->SetParentComponent(Menu.get());
      // The captured caption points to a string literal, which lives as long as the program, so it
      // stays valid after the loop.
      item->OnClick.Fn = [this, caption](TObject*) {
        Clicks.push_back(caption);
        // The handler runs only once the menu has closed.
        MenuVisibleInHandler = Menu->Menu()->isVisible();
      };
    }
  }

  void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  std::unique_ptr<TPopupMenu> Menu;
  std::vector<std::string> Clicks;
  // Starts true, so it reads false only if a handler ran and found the menu closed.
  bool MenuVisibleInHandler = true;
};

TEST_F(PopupMenuTest, OpensAtThePointWithItemsInOrderAndAccessKeys) {
  Menu->Popup(120, 140);
  Settle();
  QMenu* menu = Menu->Menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->pos(), QPoint(120, 140));
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), "&Save as Text...");
  // The first item has already taken S, so this one gets its next letter, a.
  EXPECT_EQ(menu->actions()[1]->text(), "S&ave as Image...");
  menu->close();
}

TEST_F(PopupMenuTest, AnAccessKeyRunsItsItemOnceAfterTheMenuCloses) {
  for (auto [key, expected] :
       {std::pair{Qt::Key_A, "Save as Image..."}, std::pair{Qt::Key_S, "Save as Text..."}}) {
    Clicks.clear();
    MenuVisibleInHandler = true;
    Menu->Popup(50, 50);
    Settle();
    QTest::keyClick(Menu->Menu(), key);
    EXPECT_TRUE(Clicks.empty()) << "the handler waits for the event loop";
    Settle();
    EXPECT_EQ(Clicks, std::vector<std::string>{expected});
    EXPECT_FALSE(MenuVisibleInHandler);
  }
}

TEST_F(PopupMenuTest, DismissingRunsNothing) {
  Menu->Popup(50, 50);
  Settle();
  QTest::keyClick(Menu->Menu(), Qt::Key_Escape);
  // Gives a handler wrongly queued by Escape the chance to run and show up in Clicks.
  Settle();
  EXPECT_FALSE(Menu->Menu()->isVisible());
  EXPECT_TRUE(Clicks.empty());
}

TEST_F(PopupMenuTest, AnItemDestroyedLeavesTheMenu) {
  delete Menu->Items()[0];
  ASSERT_EQ(Menu->Items().size(), 1u);
  Menu->Popup(50, 50);
  Settle();
  ASSERT_EQ(Menu->Menu()->actions().size(), 1);
  // Its key letters are free again for the remaining item.
  EXPECT_EQ(Menu->Menu()->actions()[0]->text(), "&Save as Image...");
  Menu->Menu()->close();
}

TEST(PopupMenu, ItemsOutliveTheirMenuSafely) {
  auto* menu = new TPopupMenu(nullptr);
  // Has no owner and lives on the stack, so its destructor runs after the menu is gone; a parent
  // pointer left set would then dangle.
  TMenuItem item(nullptr);
  item.SetCaption("Only");
  item.SetParentComponent(menu);
  menu->Popup(10, 10);
  delete menu;
  EXPECT_EQ(item.GetParentComponent(), nullptr);
}

}  // namespace
