// Query, Set and RemoveEntry on real files: the bytes they leave, the way they chose to write
// (the methods line of the IO log) and what they read back.
#include "databank/entries.h"

#include <gtest/gtest.h>

#include "databank/entry_batch.h"
#include "databank/io_log.h"
#include "databank/paths.h"
#include "support/temp_prefix.h"

namespace {

using databank::Query;
using databank::RemoveEntry;
using databank::Set;
using testing_support::TempPrefix;

// Runs databank changes and reads against real files in a temporary prefix and checks three
// things: the bytes left behind, the value read back and the IO log. A table drives Set through
// its ways of writing: appending, overwriting in place, and rewriting through a swap file when the
// new value does not fit or is empty. Separate tests cover reads, odd bytes, refused writes and
// missing folders. The last two apply an EntryBatch and expect what its changes would give in
// order. Expected log texts are exact, down to their trailing blanks.
constexpr const char* kBank = "C:\\Data\\Colours.dat";

class EntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    databank::StartDatabaseIOLog(p.db(), false);
    // Set throws for a file whose folder is missing, so the folder has to be there before any test
    // writes.
    p.os().CreateFolders("C:\\Data");
    databank::InitDatabankAccess(p.db());
    // Drops what the set-up logged, so that tests can take LogMessages()[0] as the first message
    // of their own calls.
    p.ClearLog();
  }
  TempPrefix p;
};

// One row of the table: the file before, one Set, and the file and log expected afterwards.
struct SetCase {
  const char* name;
  const char* before;  // nullptr: no file
  const char* key;
  const char* value;
  const char* after;  // nullptr: no file
  // The text after " Methods: " in the log. It names each decision in turn, so a row fails if the
  // right bytes were reached by another way of writing.
  const char* methods;
  // Bytes changed in place: abcd to abce gives 1, and green to "red  " gives 5, as the two padding
  // blanks count. Appending and the standard method give 0.
  int inscribed;
};

// GoogleTest finds this overload by argument type and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class SetCases : public EntriesTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SetCases, LeavesTheBytesAndReportsTheMethod) {
  const SetCase& c = GetParam();
  if (c.before) p.Write(kBank, c.before);
  Set(p.db(), kBank, c.key, c.value);
  if (c.after) {
    EXPECT_EQ(p.Read(kBank), c.after);
  } else {
    EXPECT_FALSE(p.Exists(kBank));
  }
  std::vector<std::string> log = p.LogMessages();
  // Stops the test here if the log is too short, as the next check counts back three messages from
  // the end.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[log.size() - 3], std::string(" Methods: ") + c.methods);
  EXPECT_EQ(log.back(), " Bytes inscribed " + std::to_string(c.inscribed));
}

// Room is what stands between "=" and the line end. In "key2 = value" that is 6 bytes with the
// blank, so "other" is padded to 6 and lands right after "=". "blue" does not fit the 3 bytes of
// "red", so its line is taken out and added at the end. Such a rewrite also drops blank lines,
// "=x" and "y=", but keeps text without "=". A CR or LF inside a value becomes a blank, so one
// value cannot start a second entry.
INSTANTIATE_TEST_SUITE_P(
    Set, SetCases,
    ::testing::Values(
        SetCase{"NewFile", nullptr, "Colour", "red", "Colour=red\r\n", "Appending. ", 0},
        SetCase{"AlreadyRecordedAnyCase", "colour=red\r\n", "COLOUR", "RED", "colour=red\r\n",
                " Value already recorded. Aborting write.", 0},
        SetCase{"GrowsBeyondRoom", "A=1\r\nColour=red\r\nB=2\r\n", "Colour", "blue",
                "A=1\r\nB=2\r\nColour=blue\r\n",
                "Overwriting existant. Doesn't fit in or is empty (using standard method). ", 0},
        SetCase{"ShorterIsPadded", "Colour=green\r\nX=1\r\n", "Colour", "red",
                "Colour=red  \r\nX=1\r\n",
                "Overwriting existant. Inscribing. String enlarged (to 5 bytes). ", 5},
        SetCase{"OnlyDifferingBytes", "Colour=abcd\r\n", "Colour", "abce", "Colour=abce\r\n",
                "Overwriting existant. Inscribing. ", 1},
        SetCase{"BlanksAroundEquals", "key2 = value\r\n", "KEY2", "other", "key2 =other \r\n",
                "Overwriting existant. Inscribing. String enlarged (to 6 bytes). ", 6},
        SetCase{"RemovalKeepsOrderAndDropsJunk",
                "A=1\r\nColour=red\r\n  \r\n=x\r\ny=\r\nplain text\r\nB=2\r\n", "Colour", "",
                "A=1\r\nplain text\r\nB=2\r\n",
                "Removing. Doesn't fit in or is empty (using standard method). ", 0},
        SetCase{"RemovalOfMissingFileCreatesNothing", nullptr, "Colour", "", nullptr,
                "Removing. Doesn't fit in or is empty (using standard method). ", 0},
        SetCase{"FirstOfTwoDuplicatesIsReplaced", "k=1\r\nk=2\r\n", "k", "3", "k=3\r\nk=2\r\n",
                "Overwriting existant. Inscribing. ", 1},
        SetCase{"LastLineWithoutLineEndStaysApart", "A=1", "B", "2", "A=1\r\nB=2\r\n",
                "Appending. ", 0},
        SetCase{"LoneLfAndCrLinesAreOverwrittenInPlace", "A=1\nColour=green\rB=2", "Colour", "red",
                "A=1\nColour=red  \rB=2",
                "Overwriting existant. Inscribing. String enlarged (to 5 bytes). ", 5},
        SetCase{"BlankOnlyValueLeavesKeyEquals", "Colour=red\r\n", "Colour", "   ", "Colour=\r\n",
                "Removing. Doesn't fit in or is empty (using standard method). ", 0},
        SetCase{"LineBreakInValueStaysOneLine", nullptr, "Note", "a\r\nSTATUS=forged",
                "Note=a  STATUS=forged\r\n", "Appending. ", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntriesTest, SetLogsFourLinesWithChannels) {
  p.Write(kBank, "Colour=red\r\n");
  Set(p.db(), kBank, "Colour", "blue");
  // "blue" outgrows "red", which forces the swap file: its allocation is logged first, then the
  // four lines of Set. The databank has channel 1 and the swap channel 2, as both are open
  // together.
  EXPECT_EQ(p.LogMessages(),
            (std::vector<std::string>{
                "Database [C:\\Data\\Colours.dat] ==>> allocated swap "
                "[C:\\TEMP\\DSP.Data.Colours.dat.TMP]",
                "Database C:\\Data\\Colours.dat serial 1 Set [Colour], [blue]",
                " Methods: Overwriting existant. Doesn't fit in or is empty (using standard "
                "method). ",
                " Swap serial 2 Set", " Bytes inscribed 0"}));
  EXPECT_FALSE(p.Exists("C:\\TEMP\\DSP.Data.Colours.dat.TMP"));
}

TEST_F(EntriesTest, QueryReadsTrimmedFirstMatchAndLogsIt) {
  // Blanks around key and value are not part of them, those inside the key are. The second colour
  // line must stay hidden behind the first, and "noise" is no entry as it has no "=".
  p.Write(kBank, "  Temporary path   =   C:\\TEMP  \r\nnoise\r\ncolour=red\r\ncolour=blue\r\n");
  EXPECT_EQ(Query(p.db(), kBank, "temporary PATH"), "C:\\TEMP");
  EXPECT_EQ(Query(p.db(), kBank, " COLOUR "), "red");
  EXPECT_EQ(Query(p.db(), kBank, "noise"), "");
  EXPECT_EQ(p.LogMessages()[0],
            "Database C:\\Data\\Colours.dat serial 1 Query [temporary PATH] ==>> [C:\\TEMP]");
}

TEST_F(EntriesTest, QueryOfMissingDatabankSaysSo) {
  EXPECT_EQ(Query(p.db(), " C:\\Data\\None.dat ", "Key"), "");
  // The serial is left blank here, which is why two spaces stand before Query.
  EXPECT_EQ(p.LogMessages()[0],
            "Database C:\\Data\\None.dat serial  Query [Key] ==>> DATABANK NOT FOUND!!");
}

TEST_F(EntriesTest, QueryOfEmptyValueRemovesTheLine) {
  p.Write(kBank, "k=\r\n");
  // This read changes the file: a key with nothing after "=" is removed when it is queried. The
  // file itself stays, empty.
  EXPECT_EQ(Query(p.db(), kBank, "k"), "");
  EXPECT_EQ(p.Read(kBank), "");
}

TEST_F(EntriesTest, EmptyNameOrKeyDoesNothing) {
  EXPECT_EQ(Query(p.db(), "", "k"), "");
  EXPECT_EQ(Query(p.db(), kBank, ""), "");
  Set(p.db(), "  ", "k", "v");
  Set(p.db(), kBank, " ", "v");
  // A name ending in a backslash has no file part and is ignored like an empty one, without an
  // exception.
  Set(p.db(), "C:\\Data\\", "k", "v");
  EXPECT_TRUE(p.LogMessages().size() <= 1);
  EXPECT_FALSE(p.Exists(kBank));
}

TEST_F(EntriesTest, RemoveEntryLogsAndRemoves) {
  p.Write(kBank, "A=1\r\nColour=red\r\n");
  RemoveEntry(p.db(), kBank, "colour ");
  EXPECT_EQ(p.Read(kBank), "A=1\r\n");
  // The key is logged as passed, with its trailing blank, although it is trimmed for the search.
  EXPECT_EQ(p.LogMessages()[0], "Database C:\\Data\\Colours.dat serial 0 RemoveEntry [colour ]");
}

TEST_F(EntriesTest, OddBytesSurviveEveryWayOfWriting) {
  std::string big(1 << 20, 'x');
  // The length is given because the value holds a NUL byte, where a plain literal would end after
  // "v".
  std::string odd = std::string("v\0\xe9\xff", 4);
  p.Write(kBank, "Big=" + big + "\r\nOdd=" + odd + "\r\nTab=\tx\r\n");
  EXPECT_EQ(Query(p.db(), kBank, "Big"), big);
  EXPECT_EQ(Query(p.db(), kBank, "Odd"), odd);
  // Only blanks are trimmed from a value; a leading tab belongs to it.
  EXPECT_EQ(Query(p.db(), kBank, "Tab"), "\tx");
  Set(p.db(), kBank, "Odd", std::string("w\0\xe9\xff", 4));  // in place
  Set(p.db(), kBank, "Tab", "much longer than before");      // rewrite of a 1 MiB file
  EXPECT_EQ(p.Read(kBank), "Big=" + big + "\r\nOdd=" + std::string("w\0\xe9\xff", 4) +
                               "\r\nTab=much longer than before\r\n");
}

TEST_F(EntriesTest, NameOfAFolderIsAClearErrorAndChangesNothing) {
  // Reading a folder gives an empty answer, while writing to it throws an error that names the
  // path.
  EXPECT_EQ(Query(p.db(), "C:\\Data", "k"), "");
  try {
    Set(p.db(), "C:\\Data", "k", "v");
    FAIL() << "writing to a folder must fail";
  } catch (const platform::FileError& e) {
    EXPECT_EQ(e.path(), "C:\\Data");
    EXPECT_NE(std::string(e.what()).find("C:\\Data"), std::string::npos);
  }
}

TEST_F(EntriesTest, MissingFolderIsAClearError) {
  EXPECT_THROW(Set(p.db(), "C:\\Nowhere\\x.dat", "k", "v"), platform::FileError);
  EXPECT_EQ(Query(p.db(), "C:\\Nowhere\\x.dat", "k"), "");
}

TEST_F(EntriesTest, RefusedInPlaceWriteLeavesTheFileAlone) {
  p.Write(kBank, "Colour=green\r\n");
  // Makes just the in-place write fail. "red" fits the room of "green", so Set takes that way, and
  // it must pass the error on rather than fall back to a rewrite.
  p.os().fail = [](std::string_view op, std::string_view) { return op == "write-at"; };
  EXPECT_THROW(Set(p.db(), kBank, "Colour", "red"), platform::FileError);
  EXPECT_EQ(p.Read(kBank), "Colour=green\r\n");
}

}  // namespace

namespace {

// A batch reads back as the same Sets one after another do, from files of every shape: duplicate
// keys (the first counts), padded values, lines without "=", a last line without its line end,
// keys in other letter cases, and removals among the changes.
TEST_F(EntriesTest, ABatchReadsBackAsItsSetsOneAfterAnother) {
  struct Change {
    const char* key;
    const char* value;  // "": removes
  };
  struct Case {
    const char* before;
    std::vector<Change> changes;
  } cases[] = {
      {"", {{"Red", "1"}, {"Blue", "2"}, {" red ", "3"}}},
      {"Red=1\r\nnoise\r\nRED=9\r\nGreen=long value   \r\nBlue=4",
       {{"red", "2"},
        {"Green", "a value longer than the room it had"},
        {"Blue", ""},
        {"Cyan", "5"}}},
      {"A=1\nB=2\rC=3\r\n\r\n", {{"B", ""}, {"B", "back"}, {"C", "three\r\nD=planted"}}},
      {"X=1\r\n", {{"", "nothing"}, {"Y", "   "}, {"X", "x"}}},
  };
  // The twin file gets the same changes through single Sets and serves as the expected result.
  const char* other = "C:\\Data\\One by one.dat";
  for (const Case& c : cases) {
    p.Write(kBank, c.before);
    p.Write(other, c.before);
    databank::EntryBatch batch;
    for (const Change& change : c.changes) {
      batch.Set(change.key, change.value);
      Set(p.db(), other, change.key, change.value);
    }
    databank::Apply(p.db(), kBank, batch);
    // Compares answers rather than bytes, since the order of lines may differ. D is asked for
    // because the value "three\r\nD=planted" must not create such a key.
    for (const char* key : {"Red", "Blue", "Green", "Cyan", "A", "B", "C", "D", "X", "Y"}) {
      EXPECT_EQ(Query(p.db(), kBank, key), Query(p.db(), other, key)) << c.before << " " << key;
    }
    // One of the files starts with an empty line in it; applying a batch must leave none.
    EXPECT_EQ(p.Read(kBank).find("\r\n\r\n"), std::string::npos);
  }
}

TEST_F(EntriesTest, ABatchRemovesTheKeysOfAPrefixAndNoOthers) {
  p.Write(kBank,
          "PC2's hit1=a\r\npc2'S HIT2=b\r\nMYPC2's hit1=c\r\nPC2's hitch=d\r\nPC3's hit1=e\r\n");
  databank::EntryBatch batch;
  // Set before the removal, so the removal takes it out again; hit1, set after it, survives. The
  // order of calls on a batch counts.
  batch.Set("PC2's hit3", "before");
  // The prefix is trimmed and matched in any case, at the start of the key only: "PC2's hitch"
  // goes too, "MYPC2's hit1" stays.
  batch.RemoveStartingWith(" PC2's hit ");
  batch.Set("PC2's hit1", "new");
  databank::Apply(p.db(), kBank, batch);
  EXPECT_EQ(p.Read(kBank), "MYPC2's hit1=c\r\nPC3's hit1=e\r\nPC2's hit1=new\r\n");
  // A removal before any change of its keys, as an answer that replaces the one before.
  databank::EntryBatch replacing;
  replacing.RemoveStartingWith("pc3's HIT");
  replacing.Set("PC3's hit1", "f");
  // Takes out the line the first batch added, while the PC3 entry set just above is left alone.
  replacing.RemoveStartingWith("PC2's");
  databank::Apply(p.db(), kBank, replacing);
  EXPECT_EQ(p.Read(kBank), "MYPC2's hit1=c\r\nPC3's hit1=f\r\n");
}

}  // namespace
