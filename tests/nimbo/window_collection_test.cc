// The category tree, the local collection (show, drop, save, remove), the help command, and the
// window's life: minimising into the tray and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "sharing/shared_files.h"
#include "support/host_files.h"
#include "support/nimbo_computer.h"
#include "nimbo/collection.h"
#include "nimbo/display.h"
#include "nimbo/lifecycle.h"
#include "nimbo/search.h"

namespace {

using testing_support::NimboComputer;

// Entries are numbered from 1 in this file (FileName1, Describtion1, Size1) while the table's rows
// count from 0, so entry 1 is shown in Results[0].
constexpr const char* kCollection = "C:\\ORV\\Nimbo\\Nimbo.dat";

// Runs the receive timer's tick at every chance to let events run, as a timer that is due does.
class TickingDesktop final : public platform::Desktop {
 public:
  // Keeps a reference and owns nothing, so the Nimbo passed in must outlive this desktop.
  explicit TickingDesktop(window::Nimbo& nimbo) : nimbo_(nimbo) {}
  // Gives the default answer for the box's buttons, so a question raised while events run cannot
  // hold up the test.
  platform::MessageAnswer ShowMessageBox(const platform::MessageBox& box) override {
    return platform::DefaultAnswer(box.buttons);
  }
  // The tick runs inside whatever call is letting events run, so received messages are handled
  // while that call is still half done.
  void ProcessPendingEvents() override { window::Reciever(nimbo_); }
  bool OpenFolder(const std::string&) override { return false; }

 private:
  window::Nimbo& nimbo_;
};

class CollectionTest : public ::testing::Test {
 protected:
  void SetUp() override { pc.Load(); }
  // Goes through the tree's click handler, so the search text, the focus and the category change
  // as they do for a user.
  void Select(const char* caption) {
    window::OnTreeClick(pc.nimbo, window::TreeNodeByCaption(pc.w(), caption));
  }
  // Shares that many files C:\Shared\1000, C:\Shared\1001, ...
  void Share(int files) {
    // Starting at 1000 keeps every name four digits long, so order by name and order by number
    // agree: row r of the table is the file 1000 + r.
    for (int i = 0; i < files; ++i) pc.p.Write("C:\\Shared\\" + std::to_string(1000 + i), "x");
    // A failed assertion here leaves this helper but not the test that called it.
    ASSERT_EQ(sharing::AddShared(pc.p.computer(), {"C:\\Shared"}, "Mine").added, files);
  }
  // Asks the sharing code and not the window's table, so a test sees what was stored and not what
  // is displayed.
  std::vector<sharing::SharedFile> Shared() { return sharing::ListShared(pc.p.computer()); }
  NimboComputer pc;
};

TEST_F(CollectionTest, TreeHasItsCategoriesAndKeepsExistingLocatorEntries) {
  // A second computer is needed because the locator file must be there before the window loads,
  // and SetUp has already loaded pc.
  NimboComputer other;
  other.p.Write("C:\\ORV\\Nimbo\\databanks.loc", "Audio=D:\\Lists\\Audio.lst\r\n");
  other.Load();
  EXPECT_EQ(other.Read("C:\\ORV\\Nimbo\\databanks.loc", "Audio"), "D:\\Lists\\Audio.lst");
  EXPECT_EQ(other.Read("C:\\ORV\\Nimbo\\databanks.loc", "CD-ROM"), "C:\\ORV\\Nimbo\\CD-ROM.lst");
  const ui::TreeNode& mp3 = other.w().TreeView.nodes[2];
  EXPECT_EQ(mp3.key, "mp3");
  EXPECT_EQ(mp3.parent, "audio");
  EXPECT_EQ(mp3.picture, 11);
  EXPECT_TRUE(mp3.expanded);
  EXPECT_EQ(other.w().TreeView.nodes[13].picture, 0);
}

TEST_F(CollectionTest, CategoriesStartTheSearchText) {
  Select("MP3");
  EXPECT_EQ(pc.w().tSearchFor.text, "MP3");
  EXPECT_EQ(pc.w().focus, window::Focus::kSearchFor);
  Select("Hardware");
  // Not every category offers its caption as search text: this one clears the text left by MP3,
  // and the search then goes by its databank, "System information".
  EXPECT_EQ(pc.w().tSearchFor.text, "");
  window::OnFindClick(pc.nimbo);
  EXPECT_EQ(pc.w().SearchDatabank, "System information");
}

TEST_F(CollectionTest, DroppedFilesTakeThePlaceOfTheShownEntries) {
  pc.p.Write("C:\\Music\\a.mp3", "12345");
  pc.p.Write("C:\\Docs\\b.txt", "12");
  // The table shows entry 1 only: the window reads up to the gap.
  pc.p.Write(kCollection,
             "FileName1=orv://PC1/C:\\shown.mp3\r\nFileName4=orv://PC1/C:\\unseen.mp3\r\n");
  // The selected category gives dropped files their description, which is why b.txt is called
  // "Audio file" below.
  Select("Audio");
  // C:\Docs is a folder and gets no row, so the two files around it land in rows 0 and 1.
  window::OnResultsDrop(pc.nimbo, {"C:\\Music\\a.mp3", "C:\\Docs", "C:\\Docs\\b.txt"});
  EXPECT_TRUE(pc.w().LocalView);
  EXPECT_EQ(pc.w().Results[0].URL, "orv://PC1/C:\\Music\\a.mp3");
  EXPECT_EQ(pc.w().Results[0].Size, 5);
  EXPECT_EQ(pc.w().Results[0].Source, "PC1");
  EXPECT_EQ(pc.w().Results[1].URL, "orv://PC1/C:\\Docs\\b.txt");
  EXPECT_EQ(pc.w().Results[1].Description, "Audio file");
  EXPECT_EQ(pc.w().Results[2].URL, "");
  window::xSaveAll(pc.nimbo);
  std::string saved = pc.p.Read(kCollection);
  EXPECT_EQ(pc.Read(kCollection, "FileName2"), "orv://PC1/C:\\Docs\\b.txt");
  EXPECT_EQ(pc.Read(kCollection, "Size1"), "5");
  EXPECT_EQ(pc.Read(kCollection, "Describtion2"), "Audio file");
  EXPECT_NE(pc.Read(kCollection, "Modified1"), "");
  // The unseen entry is kept but renumbered: the two dropped files become entries 1 and 2, so it
  // moves from 4 to 3 and the gap before it closes.
  EXPECT_EQ(pc.Read(kCollection, "FileName3"), "orv://PC1/C:\\unseen.mp3");
  EXPECT_EQ(pc.Read(kCollection, "FileName4"), "");
  // An entry that was on display is replaced by the drop, unlike the one the table never reached.
  EXPECT_EQ(saved.find("shown.mp3"), std::string::npos);
  EXPECT_FALSE(pc.w().CollectionChanged);
}

// A drop takes files as orv share does: a regular file, or a link to one, whose name the
// collection's lines can hold. What it leaves out is named on the bottom line; where each file
// really lay is saved with it.
TEST_F(CollectionTest, ADropTakesOnlyWhatMayBeShared) {
  std::string music = pc.p.root() + "/drive_c/Music";
  pc.p.Write("C:\\Music\\a.mp3", "a");
  pc.p.Write("C:\\Music\\line\nbreak.mp3", "b");
  // The link's target is relative, so it is looked up beside the link and leads to C:\Music\a.mp3.
  std::filesystem::create_symlink("a.mp3", music + "/alias.mp3");
  std::filesystem::create_symlink("/no/such/place", music + "/nothing.mp3");
  testing_support::MakeFifo(music + "/fifo.mp3");
  window::OnResultsDrop(pc.nimbo, {"C:\\Music\\fifo.mp3", "C:\\Music\\alias.mp3",
                                   "C:\\Music\\nothing.mp3", "C:\\Music\\line\nbreak.mp3"});
  // The FIFO was dropped first, yet the link is in row 0: a file left out leaves no empty row
  // behind.
  EXPECT_EQ(pc.w().Results[0].URL, "orv://PC1/C:\\Music\\alias.mp3");
  EXPECT_EQ(pc.w().Results[1].URL, "");
  EXPECT_EQ(pc.w().lFeedback.fore, ui::kRed);
  // The reasons follow the order of the drop. The line break inside the name is written as \x0A,
  // which keeps the caption on one line.
  EXPECT_EQ(pc.w().lFeedback.caption,
            "Not shared: C:\\Music\\fifo.mp3: not a regular file (a FIFO, a socket or a device), "
            "skipped; C:\\Music\\nothing.mp3: a link to nothing (to /no/such/place), skipped; "
            "C:\\Music\\line\\x0Abreak.mp3: the name holds a line break, refused");
  window::xSaveAll(pc.nimbo);
  EXPECT_EQ(pc.Read(kCollection, "Shared root1"), "C:\\Music\\alias.mp3");
  // The shared root is the path as it was dropped, and the real root is the file that the link led
  // to at that time.
  EXPECT_EQ(pc.Read(kCollection, "Real root1"), "C:\\Music\\a.mp3");
}

TEST_F(CollectionTest, EmptyDropIsIgnoredAndLargeDropsKeepTheFirstRows) {
  window::OnResultsDrop(pc.nimbo, {});
  // A path that does not exist counts for nothing, so this drop is as empty as the one before and
  // does not switch the table to the local collection.
  window::OnResultsDrop(pc.nimbo, {"C:\\No\\such.file"});
  EXPECT_FALSE(pc.w().LocalView);
  std::vector<std::string> many;
  for (int i = 0; i < 120; ++i) {
    many.push_back("C:\\Many\\" + std::to_string(i));
    pc.p.Write(many.back(), "x");
  }
  window::OnResultsDrop(pc.nimbo, many);
  // Rows count from 0, so this is the 101st file. A drop may fill one row more than a restore,
  // which stops after one hundred.
  EXPECT_EQ(pc.w().Results[100].URL, "orv://PC1/C:\\Many\\100");
}

TEST_F(CollectionTest, RestoreShowsAtMostOneHundredEntriesAndStoredValuesOfMissingFiles) {
  std::string bytes;
  // One entry more than a restore shows, so that the limit is met: entry 100 lands in row 99 and
  // entry 101 stays out.
  for (int n = 1; n <= 101; ++n) {
    bytes += "FileName" + std::to_string(n) + "=orv://PC1/C:\\gone" + std::to_string(n) + "\r\n";
  }
  // None of these files exists, so size and date cannot be read from disk and the stored values
  // are shown instead.
  bytes += "Size1=77\r\nModified1=01-Apr-2005 10:00:00\r\n";
  pc.p.Write(kCollection, bytes);
  window::xRestoreAll(pc.nimbo);
  EXPECT_EQ(pc.w().Results[99].URL, "orv://PC1/C:\\gone100");
  EXPECT_EQ(pc.w().Results[100].URL, "");
  EXPECT_EQ(pc.w().Results[0].Size, 77);
  EXPECT_EQ(pc.w().Results[0].Modified, (dates::DateTime{2005, 4, 1, 10, 0, 0}));
  // While the collection is on display, the label that would show it is disabled.
  EXPECT_FALSE(pc.w().lDisplayLocal.enabled);
}

TEST_F(CollectionTest, RemoveTakesTheSelectedEntryOutAndMovesTheLastIntoItsPlace) {
  pc.p.Write(kCollection,
             "FileName1=orv://PC1/a\r\nDescribtion1=A\r\nSize1=1\r\nFileName2=orv://PC1/b\r\n"
             "Describtion2=B\r\nSize2=2\r\nFileName3=orv://PC1/c\r\nDescribtion3=C\r\nSize3=3\r\n");
  window::xRestoreAll(pc.nimbo);
  // Clicking a row's details selects it, and that is what the remove command works on.
  window::OnDetailsClick(pc.nimbo, 0);
  EXPECT_TRUE(pc.w().lRemove.enabled);
  window::OnRemoveClick(pc.nimbo);
  // Entry 3 moves into place 1 and entry 2 stays put, so the order becomes c, b. Description and
  // size must move along with the name, or c would be listed with the details of a.
  EXPECT_EQ(pc.Read(kCollection, "FileName1"), "orv://PC1/c");
  EXPECT_EQ(pc.Read(kCollection, "Describtion1"), "C");
  EXPECT_EQ(pc.Read(kCollection, "Size1"), "3");
  EXPECT_EQ(pc.Read(kCollection, "FileName3"), "");
  EXPECT_EQ(pc.Read(kCollection, "Describtion3"), "");
  EXPECT_TRUE(pc.w().LocalView);
  EXPECT_EQ(pc.w().Results[0].URL, "orv://PC1/c");
  EXPECT_EQ(pc.w().Results[2].URL, "");
}

TEST_F(CollectionTest, RemovingARowKeepsTheEntriesTheTableNeverShowed) {
  Share(500);
  window::xRestoreAll(pc.nimbo);
  window::OnDetailsClick(pc.nimbo, 1);
  std::string removed = pc.w().Results[1].URL;
  window::OnRemoveClick(pc.nimbo);
  // Closing saves the collection once more. The table holds no more than the first hundred
  // entries, so a save that wrote just its rows would lose some four hundred.
  window::UnloadWindow(pc.nimbo);
  std::vector<sharing::SharedFile> files = Shared();
  EXPECT_EQ(files.size(), 499u);
  EXPECT_TRUE(std::none_of(files.begin(), files.end(),
                           [&](const sharing::SharedFile& file) { return file.url == removed; }));
}

TEST_F(CollectionTest, ASaveWritesTheRowsTheUserChangedAndKeepsEveryOtherEntryAsStored) {
  Share(150);
  window::xRestoreAll(pc.nimbo);
  pc.w().Results[3].Description = "Edited";
  std::string emptied = pc.w().Results[5].URL;
  // A row without a URL counts as removed, and the save takes its entry out.
  pc.w().Results[5].URL.clear();
  // Changed by another program while the table shows it: a row left as it was does not undo it.
  sharing::DescribeShared(pc.p.computer(), 7, "Described meanwhile");
  window::xSaveAll(pc.nimbo);
  std::vector<sharing::SharedFile> files = Shared();
  ASSERT_EQ(files.size(), 149u);
  EXPECT_EQ(files[3].description, "Edited");
  EXPECT_EQ(files[4].description, "Mine");
  // This was entry 7, row 6 of the table. With row 5 gone it moves up to index 5 and still carries
  // the other program's description.
  EXPECT_EQ(files[5].description, "Described meanwhile");
  // The last of the 150 files, never displayed, moves up by one from index 149.
  EXPECT_EQ(files[148].url, "orv://PC1/C:\\Shared\\1149");
  EXPECT_TRUE(std::none_of(files.begin(), files.end(),
                           [&](const sharing::SharedFile& file) { return file.url == emptied; }));
}

TEST_F(CollectionTest, AnItemOfARunningSearchStaysOutOfTheCollectionWhileItLoads) {
  Share(3);
  window::OnFindClick(pc.nimbo);
  // The item is waiting before the load starts, so the first tick during the load finds it.
  pc.Deliver("PC2", "Item, orv://PC2/C:\\theirs.mp3, Theirs, 3, 01-Apr-2005");
  TickingDesktop ticking(pc.nimbo);
  pc.p.os().SetDesktop(ticking);
  window::xRestoreAll(pc.nimbo);
  // The ticking desktop is destroyed when the test body ends, before pc is, so the scripted one is
  // put back first.
  pc.p.os().SetDesktop(pc.p.desktop());
  EXPECT_EQ(pc.w().Results[0].URL, "orv://PC1/C:\\Shared\\1000");
  // Closing saves the table, so a foreign item that had slipped into a row would end up in the
  // stored collection.
  window::UnloadWindow(pc.nimbo);
  std::vector<sharing::SharedFile> files = Shared();
  ASSERT_EQ(files.size(), 3u);
  for (const sharing::SharedFile& file : files) EXPECT_EQ(file.url.find("PC2"), std::string::npos);
}

TEST_F(CollectionTest, HelpExplainsAndOffersToStartTheTransferManager) {
  platform::ScriptedDesktop& desktop = pc.p.desktop();
  window::OnHelpClick(pc.nimbo);
  ASSERT_EQ(desktop.shown.size(), 1u);
  EXPECT_EQ(desktop.shown[0].title, "Required software not installed");
  EXPECT_EQ(desktop.shown[0].icon, platform::MessageIcon::kWarning);

  // With a path on record the message changes from not installed to not running, even though no
  // file lies at that path.
  pc.Write("C:\\STATUS", "KSX path", "C:\\Missing\\KSX.EXE");
  desktop.answers = {platform::MessageAnswer::kCancel};
  window::OnHelpClick(pc.nimbo);
  ASSERT_EQ(desktop.shown.size(), 2u);
  EXPECT_EQ(desktop.shown[1].title, "Required software not running");
  EXPECT_EQ(desktop.shown[1].buttons, platform::MessageButtons::kYesNoCancel);

  desktop.answers = {platform::MessageAnswer::kNo};
  window::OnHelpClick(pc.nimbo);
  // The list of boxes grows through the whole test: one at first, one more ended by Cancel, then
  // two, since No leads from the question on to the explanation.
  ASSERT_EQ(desktop.shown.size(), 4u);
  EXPECT_EQ(desktop.shown[3].title, "How to add/remove files");
  EXPECT_EQ(desktop.shown[3].icon, platform::MessageIcon::kInformation);

  window::OnAddClick(pc.nimbo);
  EXPECT_EQ(desktop.shown[4].title, "To add a file");
}

TEST_F(CollectionTest, MinimisingGoesIntoTheTrayAndAClickOnTheIconComesBack) {
  window::SetWindowState(pc.nimbo, window::kMinimised);
  // The state is saved as a number: 0 for normal, 1 for minimised, 2 for maximised.
  EXPECT_EQ(pc.Read("C:\\ORV\\Nimbo\\Nimbo.cfg", "Window state"), "1");
  EXPECT_FALSE(pc.w().visible);
  EXPECT_TRUE(pc.tray.shown);
  // Clicks on the tray icon reach the window as mouse moves whose position is the message number.
  // 513 is not the release, so the icon stays.
  window::OnMouseMove(pc.nimbo, 513.0f);
  EXPECT_TRUE(pc.tray.shown);
  window::OnMouseMove(pc.nimbo, 513.7f);  // rounds to 514: the left button came up on the icon
  EXPECT_FALSE(pc.tray.shown);
  EXPECT_TRUE(pc.w().visible);
  EXPECT_EQ(pc.w().state, window::kNormal);
  EXPECT_EQ(pc.Read("C:\\ORV\\Nimbo\\Nimbo.cfg", "Window state"), "0");
}

TEST_F(CollectionTest, ClosingTidiesTheFileDataSearchSavesTheCollectionAndUnregisters) {
  pc.Write(testing_support::kDataVariables, "PC2's Nimbo file data search response", "YES");
  pc.Write(testing_support::kDataVariables, "PC2's Nimbo file data search result1", "FileName1=x");
  // Another kind of search also leaves its variables here; closing may clear those of the file
  // data search but must leave this one alone.
  pc.Write(testing_support::kDataVariables, "PC2's STATUS search response", "YES");
  pc.Write("C:\\ORV\\Nimbo\\PC2.results.dat", "Results at", "1,");
  pc.p.Write("C:\\a.mp3", "1");
  window::SetWindowState(pc.nimbo, window::kMaximised);
  // The drop puts the local collection on display with an unsaved row, which gives closing
  // something to save.
  window::OnResultsDrop(pc.nimbo, {"C:\\a.mp3"});
  window::UnloadWindow(pc.nimbo);
  EXPECT_EQ(pc.Read(testing_support::kDataVariables, "PC2's Nimbo file data search response"), "");
  EXPECT_EQ(pc.Read(testing_support::kDataVariables, "PC2's Nimbo file data search result1"), "");
  EXPECT_EQ(pc.Read(testing_support::kDataVariables, "PC2's STATUS search response"), "YES");
  EXPECT_EQ(pc.Read("C:\\ORV\\Nimbo\\PC2.results.dat", "Results at"), "");
  EXPECT_EQ(pc.Read(kCollection, "FileName1"), "orv://PC1/C:\\a.mp3");
  // Closing passes through the tray, but the saved state remains maximised and does not become
  // minimised.
  EXPECT_EQ(pc.Read("C:\\ORV\\Nimbo\\Nimbo.cfg", "Window state"), "2");
  EXPECT_EQ(pc.Read("C:\\STATUS", "Nimbo running"), "No");
  EXPECT_FALSE(pc.tray.shown);
  // The shown collection is saved out of sight: the window drops into the tray first.
  EXPECT_EQ(pc.tray.calls,
            (std::vector<std::string>{
                "add Closing... -- ORV Multimedia communications engine v101d", "delete"}));
}

}  // namespace
