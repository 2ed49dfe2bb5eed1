// Kestrix's window on the offscreen platform: its events reach the model and the model's state is
// drawn (the behaviour itself is tested on the model). Also the search window's help label starting
// a real Kestrix, and one picture drawn under Xvfb.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include "kestrix_qt/kestrix_window.h"
#include "nimbo_qt/main_window.h"
#include "platform/clock.h"
#include "support/folder_opener.h"
#include "support/host_files.h"
#include "support/kestrix_computer.h"
#include "support/nimbo_computer.h"
#include "support/process.h"
#include "support/screenshots.h"

namespace {

using testing_support::kCollection;
using testing_support::KestrixComputer;
using testing_support::kSecondDate;

class KestrixWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { window.Start(); }

  template <class Widget>
  Widget* Find(const char* name) {
    auto* widget = window.findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QTableWidget* SharedFiles() { return Find<QTableWidget>("SharedFiles"); }
  QString Cell(QTableWidget* table, int row, int column) {
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString("(none)");
  }
  // Drops files or folders (virtual paths) on the Organizer's table, as from a file manager, and
  // lets the walk that follows run.
  void Drop(const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) {
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(pc.p.os().HostPath(path))));
    }
    data.setUrls(urls);
    QWidget* target = SharedFiles()->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QApplication::processEvents();
  }
  // Lets the window look at the transfers until the table shows this many.
  void LookUntilTransfers(int rows) {
    window.timer().start(0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Find<QTableWidget>("Transfers")->rowCount() == rows; }, 5000));
  }
  std::string Registry() { return pc.p.Read("C:\\STATUS"); }

  KestrixComputer pc;
  ui_qt::QtDesktop qt_desktop;
  kestrix_qt::KestrixWindow window{pc.kestrix, qt_desktop};
};

TEST_F(KestrixWindowTest, ItOpensOnTheOrganizerWhichTheNewMenuLeadsBackTo) {
  auto* pages = Find<QTabWidget>("Pages");
  EXPECT_EQ(pages->currentWidget()->objectName(), "Organizer");
  EXPECT_EQ(window.windowTitle(), "Kestrix - shared files and transfers");
  QList<QAction*> open = Find<QMenu>("NewMenu")->actions();
  ASSERT_EQ(open.size(), 3);
  open[1]->trigger();
  EXPECT_EQ(pages->currentWidget()->objectName(), "TransfersPage");
  // The search window shares a file meanwhile: the Organizer shows it when it is opened again.
  pc.p.Write(kCollection, "FileName1=orv://PC1/C:\\a.txt\r\nDescribtion1=Other file\r\n");
  open[0]->trigger();
  EXPECT_EQ(pages->currentWidget()->objectName(), "Organizer");
  EXPECT_EQ(SharedFiles()->rowCount(), 1);

  EXPECT_NE(Registry().find("KSX running=Yes"), std::string::npos) << Registry();
  window.close();
  EXPECT_NE(Registry().find("KSX running=No"), std::string::npos) << Registry();
}

// Host names are UTF-8: a dropped file is shared under the bytes of its name and shown as the host
// spells it, and a description typed with accents is kept as UTF-8.
TEST_F(KestrixWindowTest, NamesAndDescriptionsAreUtf8) {
  pc.WriteFile("C:\\Café\\crème.txt", "menu");
  Drop({"C:\\Café"});
  QTableWidget* table = SharedFiles();
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(Cell(table, 0, 0), QString::fromUtf8("crème.txt"));
  EXPECT_EQ(Cell(table, 0, 1), QString::fromUtf8("C:\\Café"));
  EXPECT_EQ(table->item(0, 3)->toolTip(), "4 bytes");
  table->item(0, 2)->setText(QString::fromUtf8("Menu du café"));  // as the cell's editor leaves it
  EXPECT_NE(pc.p.Read(kCollection)
                .find("FileName1=orv://PC1/C:\\Café\\crème.txt\r\nDescribtion1=Menu du café\r\n"),
            std::string::npos)
      << pc.p.Read(kCollection);
}

// The whole round of the Organizer: a folder dropped, a row removed, a description changed in its
// cell, and a rescan after one file changed and another went; then the collection's bytes.
TEST_F(KestrixWindowTest, TheOrganizerChangesTheCollectionAsTheUserDoes) {
  pc.WriteFile("C:\\Share\\a.txt", "alpha");
  pc.WriteFile("C:\\Share\\b.txt", "bravo!");
  pc.WriteFile("C:\\Share\\c.txt", "charlie");
  pc.WriteFile("C:\\Share\\Sub\\d.txt", "delta");
  auto* categories = Find<QListWidget>("Categories");
  categories->setCurrentItem(categories->findItems("Audio", Qt::MatchExactly).front());
  Drop({"C:\\Share"});
  QTableWidget* table = SharedFiles();
  ASSERT_EQ(table->rowCount(), 4);
  EXPECT_EQ(Find<QLabel>("OrganizerReport")->text(), "Added 4 files");
  EXPECT_EQ(Cell(table, 3, 0), "d.txt");
  EXPECT_EQ(Cell(table, 3, 1), "C:\\Share\\Sub");
  EXPECT_EQ(Cell(table, 3, 2), "Audio file");
  EXPECT_EQ(Cell(table, 3, 3), "5");
  EXPECT_EQ(Cell(table, 3, 4), "12-11-2005 19:16:05");

  table->selectRow(1);
  Find<QPushButton>("RemoveFiles")->click();
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(Cell(table, 1, 0), "c.txt");

  // The cell's editor takes keys only in a window on the screen.
  window.show();
  table->editItem(table->item(1, 2));
  auto* editor = table->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "Live take, 1999");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the editor hands its text over once the key is handled
  EXPECT_EQ(Cell(table, 1, 2), "Live take, 1999");

  pc.WriteFile("C:\\Share\\a.txt", "alpha!!", kSecondDate);
  pc.p.os().Remove("C:\\Share\\Sub\\d.txt");
  Find<QPushButton>("Rescan")->click();
  EXPECT_EQ(Find<QLabel>("OrganizerReport")->text(), "Rescanned: 1 file changed, 1 missing");
  EXPECT_EQ(Cell(table, 0, 3), "7");
  EXPECT_EQ(Cell(table, 2, 4), "missing");
  EXPECT_EQ(table->item(2, 4)->foreground().color(), QColor(Qt::red));

  EXPECT_EQ(pc.p.Read(kCollection),
            "Shared root1=C:\\Share\r\n"
            "Real root1=C:\\Share\r\n"
            "FileName1=orv://PC1/C:\\Share\\a.txt\r\n"
            "Describtion1=Audio file\r\n"
            "Size1=7\r\n"
            "Modified1=01-02-2006 08:30:00\r\n"
            "FileName2=orv://PC1/C:\\Share\\c.txt\r\n"
            "Describtion2=Live take, 1999\r\n"
            "Size2=7\r\n"
            "Modified2=12-11-2005 19:16:05\r\n"
            "FileName3=orv://PC1/C:\\Share\\Sub\\d.txt\r\n"
            "Describtion3=Audio file\r\n"
            "Size3=5\r\n"
            "Modified3=12-11-2005 19:16:05\r\n"
            // A vanished file keeps its entry, marked.
            "Missing3=orv://PC1/C:\\Share\\Sub\\d.txt\r\n");
}

TEST_F(KestrixWindowTest, CancelStopsTheWalkAndKeepsWhatItHadAdded) {
  // Progress comes every 256 files: Cancel is clicked at the first report, of 600.
  for (int i = 0; i < 600; ++i) {
    pc.WriteFile("C:\\Many\\f" + std::to_string(1000 + i), "x");
  }
  kestrix_qt::OrganizerPage& organizer = window.organizer();
  bool bar_shown = false;
  QObject::connect(&organizer, &kestrix_qt::OrganizerPage::AddProgressed, [&](int files_seen) {
    bar_shown = Find<QProgressBar>("AddProgress")->isVisibleTo(&window);
    if (files_seen == 256) Find<QPushButton>("CancelAdding")->click();
  });
  Drop({"C:\\Many"});
  EXPECT_TRUE(bar_shown);
  EXPECT_FALSE(Find<QProgressBar>("AddProgress")->isVisibleTo(&window));
  EXPECT_FALSE(organizer.adding());
  EXPECT_EQ(Find<QLabel>("OrganizerReport")->text(), "Added 256 files; cancelled");
  EXPECT_EQ(SharedFiles()->rowCount(), 256);
}

TEST_F(KestrixWindowTest, TheTransfersOfferWhatFitsEachAndTellWhenOneEnds) {
  pc.RecordDownload("1", "a.mp3", "done");
  pc.RecordDownload("2", "b.mp3", "failed: refused by PC2: no such file");
  pc.RecordDownload("3", "c.mp3", "requested");
  pc.Record("3", {{" size", "4096"}, {" bytes", "1024"}});
  LookUntilTransfers(3);
  auto* table = Find<QTableWidget>("Transfers");
  auto* cancel = Find<QPushButton>("CancelTransfer");
  auto* retry = Find<QPushButton>("RetryTransfer");
  auto* open = Find<QPushButton>("OpenFolder");
  EXPECT_EQ(Cell(table, 0, 0), "orv://PC2/C:\\Music\\c.mp3");
  auto* bar = qobject_cast<QProgressBar*>(table->cellWidget(0, 3));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->value(), 25);
  EXPECT_EQ(bar->format(), "1.0 KB of 4.0 KB");

  struct Choice {
    int row;
    bool cancel, retry, open;
  } choices[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true}};
  for (const Choice& c : choices) {
    table->selectRow(c.row);
    EXPECT_EQ(cancel->isEnabled(), c.cancel) << c.row;
    EXPECT_EQ(retry->isEnabled(), c.retry) << c.row;
    EXPECT_EQ(open->isEnabled(), c.open) << c.row;
  }
  testing_support::FolderOpener opener;
  open->click();
  EXPECT_EQ(opener.opened, std::vector<QUrl>{QUrl::fromLocalFile(
                               QString::fromStdString(pc.p.os().HostPath("C:\\Downloads")))});

  table->selectRow(1);
  retry->click();
  EXPECT_EQ(Find<QLabel>("TransfersReport")->text(), "Transfer 2 is asked for again");
  EXPECT_TRUE(pc.p.Exists("C:\\ORV\\ZELK\\1"));
  table->selectRow(0);
  cancel->click();
  EXPECT_EQ(pc.Recorded("3", " state"), "cancel requested");
  EXPECT_FALSE(cancel->isEnabled());

  // Without a notification area, as here, what ends is told in the status bar. (Transfer 2,
  // asked for again, left its row to the transfer the engine makes.)
  pc.RecordDownload("4", "d.mp3", "requested");
  LookUntilTransfers(3);
  pc.Record("4", " state", "done");
  window.timer().start(0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return window.statusBar()->currentMessage() ==
               "Transfer done: d.mp3 is at C:\\Downloads\\d.mp3";
      },
      5000))
      << window.statusBar()->currentMessage().toStdString();

  // A click on a header sorts by its column; a second turns the order round.
  QHeaderView* header = table->horizontalHeader();
  auto click_source = [&] {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionPosition(0) + 5, header->height() / 2));
  };
  click_source();
  EXPECT_EQ(Cell(table, 0, 0), "orv://PC2/C:\\Music\\a.mp3");
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  click_source();
  EXPECT_EQ(Cell(table, 0, 0), "orv://PC2/C:\\Music\\d.mp3");
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

// The search window's [add/remove your files -- help] on a computer that orv init set up: Kestrix
// is installed there but does not run, and "Yes" starts the real program, which registers itself.
TEST(KestrixStartTest, TheSearchWindowsHelpLabelStartsKestrix) {
  std::string root = testing_support::MakeTempFolder();
  ASSERT_EQ(testing_support::RunProcess({ORV_BINARY, "--prefix", root + "/PC1", "init", "--node",
                                         "PC1", "--cluster", root + "/spool"})
                .status,
            0);
  std::string registry = root + "/PC1/drive_c/ORV/STATUS";
  {
    platform::SystemClock clock;
    platform::Os os(platform::Prefix::Open(root + "/PC1"), "C:\\ORV\\Nimbo", clock,
                    platform::Environment::Fixed({}));
    platform::ScriptedDesktop boxes;
    boxes.answers = {platform::MessageAnswer::kYes};
    os.SetDesktop(boxes);
    node::Computer computer(os);
    testing_support::RecordingTray tray;
    window::Nimbo nimbo(computer, tray);
    ui_qt::QtDesktop qt_desktop;
    ui_qt::MainWindow main_window(nimbo, qt_desktop);
    main_window.Load();
    EXPECT_NE(testing_support::ReadHostFile(registry).find("KSX running=No"), std::string::npos);
    QTest::mouseClick(main_window.findChild<QLabel*>("lHelp"), Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].title, "Required software not running");
    EXPECT_EQ(boxes.shown[1].title, "How to add/remove files");
    EXPECT_NE(testing_support::ReadHostFile(registry).find("KSX running=Yes"), std::string::npos);
    std::string log = testing_support::ReadHostFile(root + "/PC1/drive_c/ORV/Nimbo/STATUS.log");
    EXPECT_NE(log.find("Running application [KSX] (path is [C:\\ORV\\KSX\\KSX.EXE]) in state [4]"),
              std::string::npos)
        << log;
    main_window.close();
  }
  // The Kestrix that was started ends as a stop signal ends it, unregistered.
  testing_support::StopProgramsServing(root);
  EXPECT_NE(testing_support::ReadHostFile(registry).find("KSX running=No"), std::string::npos);
  testing_support::RemovePrefixFolder(root);
}

TEST(KestrixScreenshotTest, TheOrganizerIsDrawnUnderXvfb) {
  if (!testing_support::XvfbRunInstalled()) GTEST_SKIP() << "xvfb-run is not installed";
  std::string root = testing_support::MakeTempFolder();
  std::string picture = root + "/organizer.png";
  ASSERT_EQ(testing_support::RunProcess({ORV_BINARY, "--prefix", root + "/PC1", "init", "--node",
                                         "PC1", "--cluster", root + "/spool"})
                .status,
            0);
  testing_support::WriteHostFile(root + "/PC1/drive_c/Music/a.mp3", "a song");
  testing_support::ProcessResult shared = testing_support::RunProcess(
      {KESTRIX_BINARY, "--headless", "--prefix", root + "/PC1"}, "add C:\\Music\nquit\n");
  ASSERT_EQ(shared.out, "Added 1 file\n.\n.\n") << shared.err;
  testing_support::ProcessResult r = testing_support::RunUnderXvfb(
      {KESTRIX_BINARY, "--prefix", root + "/PC1", "--screenshot", picture});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(testing_support::IsADrawnWindow(picture));
  testing_support::RemovePrefixFolder(root);
}

}  // namespace
