// The three shown rows, selection, paging, the download action and hover highlighting.
#include <gtest/gtest.h>

#include "support/nimbo_computer.h"
#include "nimbo/display.h"

namespace {

using testing_support::NimboComputer;
using window::kBlack;
using window::kBlue;
using window::kRed;

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { pc.Load(); }
  // Writes straight into the table, so the labels keep their old text until something refreshes or
  // moves the rows. Row r gets song r and the size 100 + r.
  void Fill(int rows) {
    for (int r = 0; r < rows; ++r) {
      pc.w().Results[r] = {"PC2", "orv://PC2/C:\\Music\\song" + std::to_string(r) + ".mp3",
                           "Song number " + std::to_string(r), 100 + r,
                           dates::DateTime{2005, 4, 1}};
    }
  }
  // Here i is one of the three labels, not a table row: label i shows row TopRow + i.
  std::string Shown(int i) { return pc.w().lFile[i].caption; }
  NimboComputer pc;
};

TEST_F(DisplayTest, RowsShowSourceNameDescriptionSizeAndDate) {
  pc.w().Results[0] = {"PC1", "orv://PC1/C:\\Music\\a.mp3", std::string(40, 'd'), 4096,
                       dates::DateTime{2005, 4, 1, 10, 11, 12}};
  pc.w().Results[1] = {"PC2", "orv://PC2/b.txt", "", 7, std::nullopt};
  window::xResultRefresh(pc.nimbo);
  EXPECT_EQ(pc.w().lSource[0].caption, "PC1:");
  // The description is cut to 30 characters. The dots are added in any case, even after the empty
  // description of row 1.
  EXPECT_EQ(Shown(0), "a.mp3, " + std::string(30, 'd') + "...");
  // The month comes first in this display, so 04-01-2005 is the first of April.
  EXPECT_EQ(pc.w().lDetails[0].caption, "Size: 4096, Modified: 04-01-2005 10:11:12");
  EXPECT_EQ(Shown(1), "b.txt, ...");
  EXPECT_EQ(pc.w().lSource[2].caption, "");
  EXPECT_EQ(Shown(2), "(nothing)");
  EXPECT_EQ(pc.w().lDetails[2].caption, "");
  // The bare size in a reader's words, in the tooltip.
  pc.w().Results[3] = {"PC3", "orv://PC3/big.mov", "", 1234567890, std::nullopt};
  // The units are steps of 1024: 4096 / 1024 gives 4.0 KB, and 1234567890 / 1073741824 gives 1.1
  // GB. Below 1024 the bytes stand alone.
  EXPECT_EQ(window::SizeTip(pc.w().Results[0]), "4.0 KB (4,096 bytes)");
  EXPECT_EQ(window::SizeTip(pc.w().Results[1]), "7 bytes");
  EXPECT_EQ(window::SizeTip(pc.w().Results[3]), "1.1 GB (1,234,567,890 bytes)");
  EXPECT_EQ(window::SizeTip(pc.w().Results[2]), "");
}

TEST_F(DisplayTest, ArrowsMoveOneRowAndHideOnlyWhenTheyCannot) {
  Fill(window::kRows);
  // After 98 steps the three labels show rows 98, 99 and 100, the end of the table. The arrow is
  // still visible, because it hides on a press that cannot move and not on arrival.
  for (int i = 0; i < 98; ++i) window::OnDownMouseDown(pc.nimbo);
  EXPECT_EQ(pc.w().TopRow, 98);
  EXPECT_EQ(Shown(2), "song100.mp3, Song number 100...");
  EXPECT_TRUE(pc.w().iDownResults.visible);
  window::OnDownMouseDown(pc.nimbo);
  EXPECT_EQ(pc.w().TopRow, 98);
  EXPECT_FALSE(pc.w().iDownResults.visible);
  // The press draws the border even as the arrow hides, and the release takes it off again.
  EXPECT_TRUE(pc.w().iDownResults.border);
  window::OnDownMouseUp(pc.nimbo);
  EXPECT_FALSE(pc.w().iDownResults.border);
  window::OnUpMouseDown(pc.nimbo);
  EXPECT_EQ(pc.w().TopRow, 97);
  // Moving up makes room below, so the hidden down arrow returns.
  EXPECT_TRUE(pc.w().iDownResults.visible);

  pc.w().TopRow = 0;
  window::OnUpMouseDown(pc.nimbo);
  EXPECT_FALSE(pc.w().iUpResults.visible);
  EXPECT_EQ(pc.w().TopRow, 0);
}

TEST_F(DisplayTest, TheSelectedRowIsRedWhenShown) {
  Fill(10);
  pc.w().TopRow = 5;
  pc.w().SelectedRow = 6;
  window::xResultRefresh(pc.nimbo);
  // Rows 5, 6 and 7 are on display, so selected row 6 belongs to the middle label.
  EXPECT_EQ(pc.w().lFile[1].fore, kRed);
  EXPECT_EQ(pc.w().lSource[0].fore, kBlack);
  EXPECT_EQ(pc.w().lURL.caption, "orv://PC2/C:\\Music\\song6.mp3");
  EXPECT_EQ(pc.w().lLongDesc.caption, "Song number 6");
  window::OnDetailsClick(pc.nimbo, 2);
  // The clicked label is added to the top row: 5 + 2 = 7.
  EXPECT_EQ(pc.w().SelectedRow, 7);
  EXPECT_EQ(pc.w().lDetails[2].fore, kRed);
  EXPECT_EQ(pc.w().lDetails[1].fore, kBlack);
  pc.w().TopRow = 20;  // empty rows
  window::xResultRefresh(pc.nimbo);
  window::OnDetailsClick(pc.nimbo, 0);
  EXPECT_EQ(pc.w().lURL.caption, "");
  EXPECT_EQ(pc.w().lLongDesc.caption, "");
}

TEST_F(DisplayTest, ArrowKeysPageAndWithAModifierMoveTheSelection) {
  Fill(10);
  struct Case {
    int key;
    bool modifier;
    bool consumed;
    int top;
    int selected;
  } cases[] = {
      {window::kKeyDown, false, true, 1, 0}, {window::kKeyDown, true, true, 1, 1},
      {window::kKeyDown, true, true, 1, 2},  {window::kKeyUp, false, true, 0, 2},
      {window::kKeyUp, true, true, 0, 1},    {window::kKeyUp, true, true, 0, 0},
      {window::kKeyUp, true, false, 0, 0},   {65, false, false, 0, 0},
  };
  // The cases build on each other, each starting where the last one ended, so their order matters.
  // The seventh repeats the sixth with the selection already at row 0: nothing moves and the key
  // is not consumed.
  for (const Case& c : cases) {
    EXPECT_EQ(window::OnSearchKeyDown(pc.nimbo, c.key, c.modifier), c.consumed) << c.key;
    // Releasing an arrow key is consumed even when its press was not, as in the seventh case.
    EXPECT_EQ(window::OnSearchKeyUp(pc.nimbo, c.key), c.key == 38 || c.key == 40);
    EXPECT_EQ(pc.w().TopRow, c.top);
    EXPECT_EQ(pc.w().SelectedRow, c.selected);
  }
  // Row 100 is the last, so the selection cannot go further down.
  pc.w().SelectedRow = 100;
  EXPECT_FALSE(window::OnSearchKeyDown(pc.nimbo, window::kKeyDown, true));
}

TEST_F(DisplayTest, DownloadActionOpensTheDialogWithTheUrl) {
  Fill(1);
  window::OnDetailsClick(pc.nimbo, 0);
  window::OnActionClick(pc.nimbo, 0);  // "Screenshot": nothing
  EXPECT_FALSE(pc.nimbo.DLBox.visible);
  // The dialog takes its URL from the selected row, so a row has to be clicked before the action.
  window::OnActionClick(pc.nimbo, 2);
  EXPECT_TRUE(pc.nimbo.DLBox.visible);
  EXPECT_EQ(pc.nimbo.DLBox.xDownloadURL, "orv://PC2/C:\\Music\\song0.mp3");
}

TEST_F(DisplayTest, HoverHighlightsLinksAndTheBackgroundResetsSome) {
  window::Window& w = pc.w();
  for (window::Element* label : {&w.lFind, &w.lHelp, &w.lAction[2], &w.lAdd, &w.lAction[0]}) {
    window::OnMouseOver(*label);
  }
  EXPECT_EQ(w.lFind.fore, kBlue);
  EXPECT_TRUE(w.lAdd.underline);
  EXPECT_FALSE(w.lAction[0].underline);  // disabled labels get no mouse events
  // The mouse has left the labels for the background, so colour and underline go back on the find,
  // help and action labels.
  window::ResetHover(pc.nimbo);
  EXPECT_EQ(w.lFind.fore, kBlack);
  EXPECT_FALSE(w.lHelp.underline);
  EXPECT_FALSE(w.lAction[2].underline);
  EXPECT_TRUE(w.lAdd.underline);  // the collection labels keep it
}

TEST_F(DisplayTest, ClearIfNeedBeEmptiesOnlyTheShownCollection) {
  Fill(3);
  // Search results are in the table and LocalView is off, so nothing is cleared.
  window::xClearIfNeedBe(pc.nimbo);
  EXPECT_EQ(pc.w().Results[0].URL, "orv://PC2/C:\\Music\\song0.mp3");
  pc.w().LocalView = true;
  window::xClearIfNeedBe(pc.nimbo);
  EXPECT_FALSE(pc.w().LocalView);
  EXPECT_EQ(pc.w().Results[0].URL, "");
  // With the collection gone from the table, the label that shows it can be used again.
  EXPECT_TRUE(pc.w().lDisplayLocal.enabled);
}

}  // namespace
