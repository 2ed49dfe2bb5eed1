// The Qt window on the offscreen platform: it builds every element, and its events reach the
// model (the behaviour itself is tested on the model). One picture is drawn under Xvfb.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>
#include <map>

#include "databank/entries.h"
#include "nimbo/collection.h"
#include "nimbo/display.h"
#include "nimbo/download_dialog.h"
#include "nimbo/lifecycle.h"
#include "nimbo/search.h"
#include "nimbo_qt/main_window.h"
#include "support/folder_opener.h"
#include "support/host_files.h"
#include "support/nimbo_computer.h"
#include "support/process.h"
#include "support/screenshots.h"

namespace {

using testing_support::NimboComputer;

// Joins a loaded model to a real main window. The window is not shown here, so tests that need
// exposure, focus or geometry have to show it themselves.
class QtWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc.Load();
    // Load changes the model directly, without any widget event, so the widgets have to be brought
    // up to date by hand.
    main_window.Sync();
  }
  NimboComputer pc;
  ui_qt::QtDesktop qt_desktop;
  // Declared last because it refers to both members above: it is constructed after them and
  // destroyed before them.
  ui_qt::MainWindow main_window{pc.nimbo, qt_desktop};
};

TEST_F(QtWindowTest, EveryElementIsAWidgetDrawnFromTheModel) {
  for (const char* name :
       {"TreeView", "Label1",   "tSearchFor", "lFind",     "lStats",     "lResponse",
        "fResults", "lSource0", "lFile2",     "lDetails1", "iUpResults", "iDownResults",
        "fActions", "Label5",   "lURL",       "Label6",    "lLongDesc",  "lAction0",
        "lAction4", "lHelp",    "lAdd",       "lRemove",   "lModify",    "lDisplayLocal",
        "DLBox",    "Drivebox", "DirBox",     "lOK",       "LCancel"}) {
    // findChild looks through all descendants by object name, so the elements of the download
    // dialog are found from the main window too.
    EXPECT_NE(main_window.findChild<QWidget*>(name), nullptr) << name;
  }
  EXPECT_EQ(main_window.findChild<QLabel*>("lFind")->text(), "[find]");
  EXPECT_EQ(main_window.findChild<QLabel*>("lFile0")->text(), "(nothing)");
  // Nothing is selected after loading, and so the actions on a result cannot be used yet.
  EXPECT_FALSE(main_window.findChild<QLabel*>("lAction0")->isEnabled());
  EXPECT_EQ(main_window.windowTitle(), "ORV Multimedia communications engine v101d");
  EXPECT_EQ(main_window.findChild<QTreeWidget*>("TreeView")->topLevelItem(0)->childCount(), 6);
}

TEST_F(QtWindowTest, FindAfterChoosingACategorySendsTheSearch) {
  auto* tree = main_window.findChild<QTreeWidget*>("TreeView");
  QTreeWidgetItem* software = tree->topLevelItem(0)->child(3);
  ASSERT_EQ(software->text(0), "Software");
  // The signal is emitted directly, which reaches the same handler as a click without needing the
  // item's position on a window that is not shown.
  Q_EMIT tree->itemClicked(software, 0);
  QTest::mouseClick(main_window.findChild<QLabel*>("lFind"), Qt::LeftButton);
  std::vector<std::string> sent = pc.TakeSent();
  ASSERT_EQ(sent.size(), 4u);
  // The second of the four texts is the search for PC1. The category decides what is searched:
  // Software asks for STATUS with nothing after the comma, whereas the starting category asks for
  // the Nimbo file data with the text typed.
  EXPECT_EQ(sent[1], "SENDTO [PC1] Trawlix: Standard, Nimbo, STATUS,");
  EXPECT_EQ(main_window.findChild<QLabel*>("lStats")->text(), "Innitializing search...");
}

TEST_F(QtWindowTest, ArrowKeysInTheSearchBoxPage) {
  auto* search = main_window.findChild<QLineEdit*>("tSearchFor");
  QTest::keyClick(search, Qt::Key_Down);
  QTest::keyClick(search, Qt::Key_Down);
  // Each Down moves the results on by one, 0 to 1 to 2, even though the rows are empty.
  EXPECT_EQ(pc.w().TopRow, 2);
  // isVisibleTo tells whether the arrow would be seen if the window were shown; isVisible would be
  // false here whatever the arrow's own state.
  EXPECT_TRUE(main_window.findChild<QLabel*>("iUpResults")->isVisibleTo(&main_window));
  QTest::keyClick(search, Qt::Key_Down, Qt::ShiftModifier);
  // With Shift the key moves the selection and leaves the paging where it was.
  EXPECT_EQ(pc.w().TopRow, 2);
  EXPECT_EQ(pc.w().SelectedRow, 1);
  QTest::keyClicks(search, "abc");
  // Keys that do not page are left to the edit box, which adds them after the default text
  // "Brisko" and passes the result on to the model.
  EXPECT_EQ(pc.w().tSearchFor.text, "Briskoabc");
}

TEST_F(QtWindowTest, FilesDroppedOnTheResultsBecomeTheCollection) {
  pc.p.Write("C:\\Music\\a.mp3", "12345");
  pc.p.Write("C:\\Music\\b.mp3", "1");
  QMimeData data;
  data.setUrls(
      {QUrl::fromLocalFile(QString::fromStdString(pc.p.os().HostPath("C:\\Music\\a.mp3"))),
       QUrl::fromLocalFile(QString::fromStdString(pc.p.os().HostPath("C:\\Music\\b.mp3")))});
  auto* results = main_window.findChild<QFrame*>("fResults");
  // The events are sent straight to the frame. The enter event must be accepted, because in a real
  // drag Qt delivers no drop to a widget that refused it.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(results, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(results, &drop);
  EXPECT_TRUE(pc.w().LocalView);
  // The description of a dropped file comes from the selected category: "ORV network" gives "ORV
  // network file", where the same drop under Audio would read "Audio file".
  EXPECT_EQ(main_window.findChild<QLabel*>("lFile0")->text(), "a.mp3, ORV network file...");
  EXPECT_EQ(main_window.findChild<QLabel*>("lSource1")->text(), "PC1:");
  EXPECT_EQ(pc.w().Results[1].URL, "orv://PC1/C:\\Music\\b.mp3");
}

TEST_F(QtWindowTest, DownloadOpensTheDialogWhoseOkCopiesALocalFile) {
  pc.p.Write("C:\\Music\\a.mp3", "song");
  pc.p.os().CreateFolders("C:\\Downloads");
  // The address names PC1, which is this computer, so the file can be copied at once and no other
  // node has to be asked for it.
  pc.w().Results[0] = {"PC1", "orv://PC1/C:\\Music\\a.mp3", "A song", 4, std::nullopt};
  QTest::mouseClick(main_window.findChild<QLabel*>("lFile0"), Qt::LeftButton);
  QTest::mouseClick(main_window.findChild<QLabel*>("lAction2"), Qt::LeftButton);
  auto* dialog = main_window.findChild<QDialog*>("DLBox");
  ASSERT_TRUE(dialog->isVisible());
  auto* drives = dialog->findChild<QComboBox*>("Drivebox");
  EXPECT_EQ(drives->count(), 2);
  EXPECT_EQ(drives->itemText(1), "Z:");
  // The folder is chosen on the model, not by clicks in the folder list; pressing OK then has to
  // use what the model holds.
  desktop::SetFolder(pc.nimbo.DLBox, pc.p.os(), "C:\\Downloads");
  QTest::mouseClick(dialog->findChild<QLabel*>("lOK"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(pc.p.Read("C:\\Downloads\\a.mp3"), "song");
  EXPECT_EQ(main_window.findChild<QLabel*>("lFeedback")->text(),
            "Downloaded a.mp3 to C:\\Downloads\\a.mp3 [open its folder]");
  // The line offers the folder; the desktop asks its file manager to show it.
  testing_support::FolderOpener opener;
  // The Qt desktop is put in only for this click and the test computer's own desktop is put back
  // straight after it. The opener records the address that would otherwise go to a real file
  // manager.
  pc.p.os().SetDesktop(qt_desktop);
  QTest::mouseClick(main_window.findChild<QLabel*>("lFeedback"), Qt::LeftButton);
  pc.p.os().SetDesktop(pc.p.desktop());
  EXPECT_EQ(opener.opened, std::vector<QUrl>{QUrl::fromLocalFile(
                               QString::fromStdString(pc.p.os().HostPath("C:\\Downloads")))});
}

// What the engine does between this computer's post office and its inbox, for texts this
// computer sends itself: each "Nimbo: " text comes back without its prefix.
void CourierToItself(NimboComputer& pc) {
  // TakeSent empties the post office, so the texts for other nodes and other services are dropped
  // here and not kept for a later round.
  for (const std::string& envelope : pc.TakeSent()) {
    const std::string prefix = "SENDTO [PC1] Nimbo: ";
    if (envelope.starts_with(prefix)) pc.Deliver("PC1", envelope.substr(prefix.size()));
  }
}

// Host file names are UTF-8: the text typed goes out as UTF-8, so that the search service can
// match it against the names it holds, and a hit is shown as the host spells it.
TEST_F(QtWindowTest, ASearchForCafeFindsAndShowsCafeTxt) {
  pc.p.Write("C:\\Docs\\café.txt", "menu");
  pc.p.Write("C:\\ORV\\Nimbo\\Nimbo.dat",
             "FileName1=orv://PC1/C:\\Docs\\café.txt\r\nDescribtion1=Menu\r\n");
  auto* search = main_window.findChild<QLineEdit*>("tSearchFor");
  // Selects the default text so that the first letter typed replaces it; otherwise the search
  // would be for "Briskocafé".
  search->selectAll();
  // As a keyboard with the letter é types it: key events that carry the text.
  for (QChar letter : QString::fromUtf8("café")) {
    QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, QString(letter), Qt::NoModifier);
  }
  QTest::mouseClick(main_window.findChild<QLabel*>("lFind"), Qt::LeftButton);
  std::vector<std::string> sent = pc.TakeSent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1], "SENDTO [PC1] Trawlix: Standard, Nimbo, Nimbo file data,café");
  // The search service of PC1 found the entry; the window asks for its details and files them.
  pc.Write(testing_support::kDataVariables, "PC1's Nimbo file data search response", "YES");
  pc.Write(testing_support::kDataVariables, "PC1's Nimbo file data search result1",
           "FileName1=orv://PC1/C:\\Docs\\café.txt");
  // The request for the details and the reply to it both travel as texts from PC1 to itself, so
  // one tick is not enough: each round lets the window work and then carries back what it sent.
  for (int round = 0; round < 3; ++round) {
    window::Reciever(pc.nimbo);
    CourierToItself(pc);
  }
  // The ticks were run on the model directly, so the widgets still show the old rows until they
  // are synchronised.
  main_window.Sync();
  EXPECT_EQ(main_window.findChild<QLabel*>("lFile0")->text(),
            QString::fromUtf8("café.txt, Menu..."));
  EXPECT_EQ(main_window.findChild<QLabel*>("lURL")->text(),
            QString::fromUtf8("orv://PC1/C:\\Docs\\café.txt"));
}

TEST_F(QtWindowTest, EnterInTheSearchBoxSearchesAsFindDoes) {
  auto* search = main_window.findChild<QLineEdit*>("tSearchFor");
  // Qt reports the main Enter key and the one on the number pad as different keys, and the latter
  // with its own modifier, so each has to be handled.
  for (auto [key, modifier] :
       {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
    // Put back before each key, so that the second pass cannot succeed on the caption the first
    // one left.
    pc.w().lStats.caption = "Ready";
    QTest::keyClick(search, key, modifier);
    std::vector<std::string> sent = pc.TakeSent();
    ASSERT_EQ(sent.size(), 4u) << key;
    // The last of the four texts is the search for PC2, with the default text and category still
    // in use.
    EXPECT_EQ(sent[3], "SENDTO [PC2] Trawlix: Standard, Nimbo, Nimbo file data,Brisko");
    EXPECT_EQ(main_window.findChild<QLabel*>("lStats")->text(), "Innitializing search...");
  }
}

TEST_F(QtWindowTest, TheBottomLineShowsTheModelsFeedback) {
  auto* feedback = main_window.findChild<ui_qt::ClickLabel*>("lFeedback");
  ASSERT_NE(feedback, nullptr);
  // The label has to sit in the status bar itself, not just carry the right name somewhere in the
  // window.
  EXPECT_NE(qobject_cast<QStatusBar*>(feedback->parentWidget()), nullptr);
  pc.w().lFeedback.caption = "PC2 is not answering; the file went to /home/zoë/Downloads";
  pc.w().lFeedback.fore = ui::kRed;
  main_window.Sync();
  // The model keeps UTF-8 in a std::string; a conversion as Latin-1 would turn the ë into two
  // characters.
  EXPECT_EQ(feedback->text(),
            QString::fromUtf8("PC2 is not answering; the file went to /home/zoë/Downloads"));
  EXPECT_TRUE(feedback->isVisibleTo(&main_window));
  EXPECT_EQ(feedback->styleSheet(), "color: rgb(255,0,0)");
  pc.w().lFeedback.visible = false;
  main_window.Sync();
  EXPECT_FALSE(feedback->isVisibleTo(&main_window));
}

// The tray icon's clicks come through the icon's own signal: a move over the window is only a
// move, even 514 pixels from its left edge, and leaves a maximised window maximised.
TEST_F(QtWindowTest, AMoveOverTheWindowIsNoTrayClick) {
  // The state is set on the model, and Sync is what brings the window up maximised: the test never
  // calls show itself.
  window::SetWindowState(pc.nimbo, window::kMaximised);
  main_window.Sync();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_window));
  // Leaves [find] highlighted as if the mouse were over it, so that the underline going away later
  // proves the move was really handled.
  window::OnMouseOver(pc.w().lFind);
  // The move is tried on the window itself and on a frame inside it, since Qt delivers a mouse
  // event to the widget under the pointer first.
  for (QWidget* target :
       {static_cast<QWidget*>(&main_window), main_window.findChild<QWidget*>("fActions")}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(514, 5), target->mapToGlobal(QPointF(514, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QApplication::processEvents();
    EXPECT_EQ(pc.w().state, window::kMaximised) << target->objectName().toStdString();
    // The stored state is checked beside the one in memory, because a change that was saved would
    // alter the next start as well.
    EXPECT_EQ(pc.Read("C:\\ORV\\Nimbo\\Nimbo.cfg", "Window state"), "2");
  }
  EXPECT_TRUE(main_window.isMaximized());
  EXPECT_FALSE(pc.w().lFind.underline) << "the move still resets the hover highlight";
}

// For tests that measure widgets: their places and sizes mean something only after the window has
// been shown and its layouts have run.
class QtWindowLayoutTest : public QtWindowTest {
 protected:
  void SetUp() override {
    QtWindowTest::SetUp();
    main_window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_window));
    Settle();
  }
  // A layout that changes asks its parent's layout to change in turn, one pass of events each.
  void Settle() {
    for (int pass = 0; pass < 5; ++pass) QApplication::processEvents();
  }
  // Gives the place in the coordinates of the main window, so a widget is also seen to move when
  // the frame around it moves.
  QRect Place(const char* name) {
    auto* widget = main_window.findChild<QWidget*>(name);
    return QRect(widget->mapTo(&main_window, QPoint(0, 0)), widget->size());
  }
};

TEST_F(QtWindowLayoutTest, TheCategoryTreeShowsEveryCaptionWhole) {
  // What the items need, pictures and indentation included.
  auto* tree = main_window.findChild<QAbstractItemView*>("TreeView");
  // Asked through QAbstractItemView, where this method is public; QTreeView makes it protected. A
  // column no wider than the viewport needs neither cut captions nor sideways scrolling.
  EXPECT_LE(tree->sizeHintForColumn(0), tree->viewport()->width());
}

TEST_F(QtWindowLayoutTest, LongTextsAreCutInTheMiddleAndNeverWidenTheWindow) {
  // Taken before the long texts go in, as the measure they must not change.
  const int width = main_window.width();
  std::string folder = "C:\\" + std::string(300, 'f');
  pc.w().Results[0] = {"A-NODE-WITH-A-VERY-LONG-NAME",
                       "orv://PC2/" + folder + "\\" + std::string(150, 'n') + ".mp3",
                       std::string(200, 'd'), 4, std::nullopt};
  pc.w().lFeedback.caption = "Downloaded into " + folder;
  pc.w().lStats.caption = "Searching " + std::string(200, 's');
  window::xResultRefresh(pc.nimbo);
  // Clicking the row fills the address line and the description, which are among the labels
  // checked below.
  QTest::mouseClick(main_window.findChild<QLabel*>("lFile0"), Qt::LeftButton);
  Settle();
  EXPECT_EQ(main_window.width(), width);
  for (const char* name : {"lURL", "lFile0", "lSource0", "lFeedback", "lStats"}) {
    auto* label = main_window.findChild<ui_qt::ClickLabel*>(name);
    // The label keeps its whole text in text(), while ShownText() is what was cut to fit. Both are
    // needed: the second must fit the width, the first must remain for the tooltip.
    EXPECT_TRUE(label->ShownText().contains(QChar(0x2026))) << name;  // the ellipsis
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->ShownText()), label->width()) << name;
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label, &help);
    EXPECT_EQ(QToolTip::text(), label->text()) << name;
    // Clears the tooltip so that the next label cannot pass on the text of this one.
    QToolTip::hideText();
  }
  EXPECT_EQ(main_window.findChild<QLabel*>("lLongDesc")->toolTip().toStdString(),
            std::string(200, 'd'));
}

// Paging moves the texts, never the rows: a row keeps its place and size whether it is empty or
// full and whichever arrows are shown; the size line's tooltip follows its row.
TEST_F(QtWindowLayoutTest, RowsKeepTheirPlacesWhenPaging) {
  // Results[1] is left empty on purpose, so that paging puts a full, an empty and a much longer
  // result into the same row.
  pc.w().Results[0] = {"PC1", "orv://PC1/C:\\a.mp3", "A", 4, std::nullopt};
  pc.w().Results[2] = {"PC-LONGER-NAME", "orv://PC2/C:\\" + std::string(120, 'b') + ".mp3",
                       std::string(60, 'B'), 123456789, dates::DateTime{2005, 4, 1}};
  window::xResultRefresh(pc.nimbo);
  main_window.Sync();
  Settle();
  const char* parts[] = {"lSource0",  "lFile0",   "lDetails0", "lSource1",  "lFile1",
                         "lDetails1", "lSource2", "lFile2",    "lDetails2", "iDownResults"};
  std::map<std::string, QRect> places;
  // Measured once before any paging; every later step is compared with these places, so a slow
  // drift would show too.
  for (const char* name : parts) places[name] = Place(name);
  // lDetails0 belongs to the first row on the screen, not to Results[0]: with TopRow at 2 it
  // describes Results[2].
  auto* details0 = main_window.findChild<QLabel*>("lDetails0");
  EXPECT_EQ(details0->toolTip(), "4 bytes");
  auto* up = main_window.findChild<QLabel*>("iUpResults");
  auto* down = main_window.findChild<QLabel*>("iDownResults");
  struct Step {
    QLabel* arrow;
    // 123456789 bytes divided by 1048576 is 117.74, shown as 117.7 MB. The fifth click finds
    // TopRow at 0 already and must leave it there, not take it below zero.
    int top_row;
    QString size_tip;  // of the first shown row
  } steps[] = {{down, 1, ""},
               {down, 2, "117.7 MB (123,456,789 bytes)"},
               {up, 1, ""},
               {up, 0, "4 bytes"},
               {up, 0, "4 bytes"}};  // the last click hides the up arrow
  for (const Step& step : steps) {
    QTest::mouseClick(step.arrow, Qt::LeftButton);
    Settle();
    ASSERT_EQ(pc.w().TopRow, step.top_row);
    for (const char* name : parts)
      EXPECT_EQ(Place(name), places[name]) << name << " at " << step.top_row;
    EXPECT_EQ(details0->toolTip(), step.size_tip) << step.top_row;
  }
  EXPECT_FALSE(up->isVisible());
}

TEST_F(QtWindowTest, MinimisingRecordsTheWindowState) {
  main_window.show();
  // The change starts at the widget this time, as when the user minimises the window, and has to
  // find its way to the model and Nimbo.cfg. The events must be processed first, since the change
  // may be reported through them.
  main_window.setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  EXPECT_EQ(pc.Read("C:\\ORV\\Nimbo\\Nimbo.cfg", "Window state"), "1");
  EXPECT_EQ(pc.w().state, window::kMinimised);
}

// Tab goes from the tree to the search box, [find], the rows and on; Space clicks a row; the arrow
// keys in the tree choose a category. The next start is where the user left: the window's place,
// the category and the search text.
TEST_F(QtWindowTest, TabGoesThroughTheWindowAndTheNextStartIsWhereTheUserLeft) {
  pc.w().Results[0] = {"PC2", "orv://PC2/C:\\a.mp3", "A", 4, std::nullopt};
  pc.w().Results[1] = {"PC2", "orv://PC2/C:\\b.mp3", "B", 4, std::nullopt};
  window::xResultRefresh(pc.nimbo);
  main_window.show();
  // Set after showing the window; closing records it and the second window must come back to
  // exactly these numbers.
  main_window.setGeometry(30, 40, 640, 420);
  main_window.activateWindow();
  // The focus checks depend on this: QApplication::focusWidget() returns null while no window of
  // the program is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main_window));
  auto* tree = main_window.findChild<QTreeWidget*>("TreeView");
  tree->setFocus(Qt::TabFocusReason);
  QTest::keyClick(tree, Qt::Key_Down);  // from "ORV network" to "Audio"
  EXPECT_EQ(window::SelectedCaption(pc.w()), "Audio");
  EXPECT_EQ(QApplication::focusWidget(), tree);
  std::vector<std::string> reached;
  for (int i = 0; i < 5; ++i) {
    // Each Tab goes to whichever widget has the focus now, so the loop walks the chain as a user
    // would and records every stop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    reached.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  EXPECT_EQ(reached,
            (std::vector<std::string>{"tSearchFor", "lFind", "lFile0", "lFile1", "lFile2"}));
  // One step back leads from lFile2 to lFile1, and Space there selects row 1.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(pc.w().SelectedRow, 1);
  auto* search_for = main_window.findChild<QLineEdit*>("tSearchFor");
  search_for->setFocus();
  search_for->selectAll();
  QTest::keyClicks(search_for, "Konzert");
  // Closing is what saves the place, the category and the search text; the window below reads them
  // from the same computer.
  main_window.close();

  window::Nimbo restarted(pc.p.computer(), pc.tray);
  ui_qt::MainWindow again(restarted, qt_desktop);
  // Loading through the window, not only the model, is what lets it apply the saved place to
  // itself.
  again.Load();
  QApplication::processEvents();
  // normalGeometry gives the place of the window in its normal state, without the frame, which
  // matches what setGeometry was given.
  EXPECT_EQ(again.normalGeometry(), QRect(30, 40, 640, 420));
  EXPECT_EQ(again.findChild<QTreeWidget*>("TreeView")->currentItem()->text(0), "Audio");
  EXPECT_EQ(again.findChild<QLineEdit*>("tSearchFor")->text(), "Konzert");
  again.close();
}

// Runs the built programs and not the classes: one sets up the computer, the other draws its
// window into a picture and must end by itself with status 0.
TEST(QtScreenshotTest, TheWindowIsDrawnUnderXvfb) {
  if (!testing_support::XvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
  std::string root = testing_support::MakeTempFolder();
  std::string picture = root + "/window.png";
  // nimbo runs only on a folder that is an ORV computer, so init has to succeed first; ASSERT
  // stops the test here if it does not. The spool lies under the same root and is removed with it.
  ASSERT_EQ(testing_support::RunProcess({ORV_BINARY, "--prefix", root + "/PC1", "init", "--node",
                                         "PC1", "--cluster", root + "/spool"})
                .status,
            0);
  testing_support::ProcessResult r = testing_support::RunUnderXvfb(
      {NIMBO_BINARY, "--prefix", root + "/PC1", "--search", "Audio", "--screenshot", picture});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(testing_support::IsADrawnWindow(picture));
  testing_support::RemovePrefixFolder(root);
}

}  // namespace
