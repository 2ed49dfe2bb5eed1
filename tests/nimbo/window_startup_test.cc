// The load handler: configuration defaults, registration, the node list and the window state.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "nimbo/collection.h"
#include "nimbo/lifecycle.h"
#include "nimbo/startup.h"
#include "nimbo_headless/headless_desktop.h"
#include "support/nimbo_computer.h"

namespace {

using testing_support::NimboComputer;

// The comparison covers the whole Pathbook, so it fixes three things at once: the two given lines
// stay untouched in front, the three missing Nimbo keys are appended in this order, and no key for
// the cluster folders is invented. Without such a key the node list stays empty and so does the
// path of the data variables.
TEST(WindowStartupTest, StoresMissingDefaultsAndNothingForTheClusterKeys) {
  NimboComputer pc;
  pc.p.Write("C:\\Pathbook", "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\n");
  pc.Load();
  EXPECT_EQ(pc.p.Read("C:\\Pathbook"),
            "Temporary path=C:\\TEMP\r\nSTATUS=C:\\STATUS\r\n"
            "Nimbo databanks=C:\\ORV\\Nimbo\\databanks.loc\r\n"
            "Nimbo settings=C:\\ORV\\Nimbo\\Nimbo.cfg\r\n"
            "Nimbo file data=C:\\ORV\\Nimbo\\Nimbo.dat\r\n");
  EXPECT_TRUE(pc.w().NodeList.items.empty());
  EXPECT_EQ(pc.w().DataVariablesDatabank, "");
}

TEST(WindowStartupTest, RegistersAndBuildsTreeAndNodeList) {
  // The folder of nodes is written by the test itself, so that the list below depends only on the
  // six files that follow.
  NimboComputer pc("PC1", {});
  pc.p.Write("C:\\Nodes\\orvcreate.dir", "INTERNAL FLAG = EXISTS!\r\n");
  // This entry, orvcreate.dir and .hidden carry the right flag and are still left out of the node
  // list, so the file's name counts as well as its flag.
  pc.p.Write("C:\\Nodes\\0.0.0.0", "INTERNAL FLAG = EXISTS!\r\n");
  pc.p.Write("C:\\Nodes\\PC1", "INTERNAL FLAG = EXISTS!\r\n");
  // The flag is compared with its case: "exists!" keeps PC2 out of the list just as DELETED! keeps
  // PC3 out.
  pc.p.Write("C:\\Nodes\\PC2", "INTERNAL FLAG = exists!\r\n");
  pc.p.Write("C:\\Nodes\\PC3", "INTERNAL FLAG =DELETED!\r\n");
  pc.p.Write("C:\\Nodes\\.hidden", "INTERNAL FLAG = EXISTS!\r\n");
  pc.Load();
  EXPECT_EQ(pc.w().NodeList.items, std::vector<std::string>{"PC1"});
  EXPECT_EQ(pc.w().caption, "ORV Multimedia communications engine v101d");
  EXPECT_TRUE(pc.w().visible);
  EXPECT_EQ(pc.w().TreeView.nodes.size(), 14u);
  EXPECT_EQ(pc.w().TreeView.selected, 0);
  EXPECT_EQ(pc.Read("C:\\ORV\\Nimbo\\databanks.loc", "ORV network"),
            "C:\\ORV\\Nimbo\\ORV network.lst");
  EXPECT_EQ(pc.Read("C:\\STATUS", "Nimbo running"), "Yes");
  EXPECT_EQ(pc.Read("C:\\STATUS", "Nimbo ID"), "ORV Multimedia communications engine v101d");
  EXPECT_EQ(pc.Read("C:\\STATUS", "Nimbo path"), "C:\\ORV\\Nimbo\\Nimbo.EXE");
  EXPECT_NE(pc.Read("C:\\STATUS", "Nimbo Author"), "");
  EXPECT_EQ(pc.w().lFile[0].caption, "(nothing)");
  EXPECT_EQ(pc.nimbo.DLBox.DirBox, "C:\\Downloads");  // not the program's folder
  EXPECT_TRUE(pc.p.db().WriteCachesOff);
  // The logs were restarted: the databank and queue logs keep a previous run, STATUS.log does not.
  EXPECT_TRUE(pc.p.Exists("C:\\ORV\\Nimbo\\Database_IO.log"));
  EXPECT_EQ(pc.p.LogMessages("STATUS.log")[0], "Located STATUS databank in [C:\\STATUS]");
}

TEST(WindowStartupTest, RestoresTheSavedWindowState) {
  struct Case {
    const char* saved;
    int state;
    bool visible;
    // The value found in Nimbo.cfg after loading. A saved state that is empty or out of range,
    // such as 7, falls back to normal and is written back as 0, while 1.6 is rounded to 2 and
    // opens maximised.
    const char* written;
  } cases[] = {
      {"1", window::kMinimised, false, "1"},  {"2", window::kMaximised, true, "2"},
      {"", window::kNormal, true, "0"},       {"7", window::kNormal, true, "0"},
      {"1.6", window::kMaximised, true, "2"},
  };
  for (const Case& c : cases) {
    NimboComputer pc;
    pc.p.Write("C:\\ORV\\Nimbo\\Nimbo.cfg", std::string("Window state=") + c.saved + "\r\n");
    pc.Load();
    EXPECT_EQ(pc.w().state, c.state) << c.saved;
    EXPECT_EQ(pc.w().visible, c.visible) << c.saved;
    // The tray icon stands in for the window: it is shown exactly when the window is hidden, which
    // of these cases only the minimised one brings about.
    EXPECT_EQ(pc.tray.shown, !c.visible) << c.saved;
    EXPECT_EQ(pc.Read("C:\\ORV\\Nimbo\\Nimbo.cfg", "Window state"), c.written) << c.saved;
    EXPECT_EQ(pc.w().NodeList.items.size(), 2u) << "the node list is built in every state";
  }
}

// The placement, category and search text a run leaves are where the next run starts; what does
// not make sense of them is left out.
TEST(WindowStartupTest, TheNextRunStartsWhereTheLastOneWasLeft) {
  NimboComputer pc;
  pc.Load();
  EXPECT_EQ(pc.w().placement, std::nullopt);
  EXPECT_EQ(window::SelectedCaption(pc.w()), "ORV network");
  // The default search text is kept to compare with later, when a start has to fall back to it.
  const std::string first_text = pc.w().tSearchFor.text;
  window::OnTreeClick(pc.nimbo, window::TreeNodeByCaption(pc.w(), "Video"));
  pc.w().tSearchFor.text = "drone flight";
  pc.w().placement = window::Placement{40, -20, 800, 500};  // a second screen's left of the first
  window::UnloadWindow(pc.nimbo);

  // A second Nimbo on the same computer shares no window model with the first, so what it shows
  // can only have come through the files that UnloadWindow wrote.
  window::Nimbo restarted(pc.p.computer(), pc.tray);
  window::LoadWindow(restarted);
  EXPECT_EQ(restarted.w.placement, (window::Placement{40, -20, 800, 500}));
  EXPECT_EQ(window::SelectedCaption(restarted.w), "Video");
  EXPECT_EQ(restarted.w.tSearchFor.text, "drone flight");
  window::UnloadWindow(restarted);

  // Three numbers instead of four, a third number of 99, a letter and a number too large for an
  // int each discard the whole placement. A category must match a caption entirely: neither "Vid"
  // nor "Video, not quite" selects "Video".
  struct Case {
    const char* placement;
    const char* category;
  } nonsense[] = {{"40,20,800", "No such category"},
                  {"40,20,99,500", ""},
                  {"a,20,800,500", "Video, not quite"},
                  {"40,20,800,500000000000", "Vid"}};
  for (const Case& c : nonsense) {
    pc.Write("C:\\ORV\\Nimbo\\Nimbo.cfg", "Window placement", c.placement);
    pc.Write("C:\\ORV\\Nimbo\\Nimbo.cfg", "Last category", c.category);
    window::Nimbo again(pc.p.computer(), pc.tray);
    window::LoadWindow(again);
    EXPECT_EQ(again.w.placement, std::nullopt) << c.placement;
    EXPECT_EQ(window::SelectedCaption(again.w), "ORV network") << c.category;
    // Nimbo.cfg was left with "drone flight" by the runs above, yet the default text is expected:
    // a search text comes back only together with a category that is known.
    EXPECT_EQ(again.w.tSearchFor.text, first_text) << c.category;
    window::UnloadWindow(again);
  }
}

}  // namespace

namespace {

// The window on the headless front end's desktop, whose event loop runs the window's ticks.
class HeadlessStartupTest : public ::testing::Test {
 protected:
  // The desktop has to be in place before a test calls Load, because the load handler already lets
  // events run through it.
  void SetUp() override {
    pc.p.os().SetDesktop(desktop);
    desktop.Attach(pc.nimbo);
  }
  NimboComputer pc;
  // Declared before the desktop, which is constructed with a reference to it.
  std::ostringstream boxes;
  ui_headless::HeadlessDesktop desktop{boxes};
};

TEST_F(HeadlessStartupTest, TicksRunWhereTheLoadHandlerLetsEventsRun) {
  // The question waits in the inbox before loading starts. No test code runs the event loop
  // afterwards, so the answer can only come from a tick that ran inside Load.
  pc.Deliver("PC2", "?");
  pc.Load();
  EXPECT_EQ(pc.TakeSent(),
            std::vector<std::string>{
                "SENDTO [PC2] User: ORV Multimedia communications engine v101d\r\n"});
}

// With a pulse so slow that the next tick is a minute away, a text that arrives in the inbox is
// still taken at once: a change of the inbox runs the tick.
TEST_F(HeadlessStartupTest, ATextArrivingInTheInboxRunsTheTickAtOnce) {
  pc.Load();
  // Drops whatever loading sent, so that the comparison at the end sees the answer alone.
  pc.TakeSent();
  pc.Write("C:\\STATUS", "Pulse", "100000000");
  pc.w().Reciever.interval = 60000;
  std::thread deliver([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pc.Deliver("PC2", "?");
  });
  // The loop runs for 2 seconds and the text arrives after about 0.3, while the timer is set to 60
  // seconds. An answer within this time therefore cannot be the timer's doing.
  desktop.RunFor(std::chrono::milliseconds(2000));
  deliver.join();
  EXPECT_EQ(pc.TakeSent(),
            std::vector<std::string>{
                "SENDTO [PC2] User: ORV Multimedia communications engine v101d\r\n"});
}

}  // namespace
