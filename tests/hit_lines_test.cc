// The lines a terminal's search prints: whatever a node put into a hit, each stays one line that a
// script can split, and the JSON stays JSON.
#include "ui_headless/hit_lines.h"

#include <gtest/gtest.h>

namespace {

window::ResultRow Hit(std::string description, std::optional<dates::DateTime> modified) {
  return {"PC2", "orv://PC2/C:\\Music\\a.mp3", std::move(description), 4096, modified};
}

TEST(HitLinesTest, EachHitIsOneLineOfFieldsOrOneJsonObject) {
  const dates::DateTime day{2005, 4, 1, 0, 0, 0};
  struct Case {
    window::ResultRow hit;
    const char* line;
    const char* json;
  } cases[] = {
      {Hit("A song", day), "PC2\torv://PC2/C:\\Music\\a.mp3\tA song\t4096\t2005-04-01",
       R"({"node":"PC2","url":"orv://PC2/C:\\Music\\a.mp3","description":"A song","size":4096,)"
       R"("modified":"2005-04-01"})"},
      {Hit("tab\there\r\nnext \"quoted\" \\ \x01", std::nullopt),
       "PC2\torv://PC2/C:\\Music\\a.mp3\ttab here  next \"quoted\" \\ \x01\t4096\t",
       R"({"node":"PC2","url":"orv://PC2/C:\\Music\\a.mp3",)"
       R"("description":"tab\there\r\nnext \"quoted\" \\ \u0001","size":4096,"modified":null})"},
      // UTF-8 stays as it is; other bytes are read as Latin-1, so that the line is JSON still.
      {Hit("caf\xc3\xa9", std::nullopt), "PC2\torv://PC2/C:\\Music\\a.mp3\tcaf\xc3\xa9\t4096\t",
       "{\"node\":\"PC2\",\"url\":\"orv://PC2/"
       "C:\\\\Music\\\\a.mp3\",\"description\":\"caf\xc3\xa9\","
       "\"size\":4096,\"modified\":null}"},
      {Hit("caf\xe9", std::nullopt), "PC2\torv://PC2/C:\\Music\\a.mp3\tcaf\xe9\t4096\t",
       R"({"node":"PC2","url":"orv://PC2/C:\\Music\\a.mp3","description":"caf\u00e9",)"
       R"("size":4096,"modified":null})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui_headless::HitLine(c.hit), c.line);
    EXPECT_EQ(ui_headless::HitJson(c.hit), c.json);
  }
}

}  // namespace
