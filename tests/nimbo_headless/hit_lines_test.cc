// The lines a terminal's search prints: whatever a node put into a hit, each stays one line that a
// script can split and that a terminal shows without obeying, and the JSON stays JSON that gives
// back every byte.
#include "nimbo_headless/hit_lines.h"

#include <gtest/gtest.h>

namespace {

window::ResultRow Hit(std::string description, std::optional<dates::DateTime> modified,
                      std::string url = "orv://PC2/C:\\Music\\a.mp3") {
  return {"PC2", std::move(url), std::move(description), 4096, modified};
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
       "PC2\torv://PC2/C:\\Music\\a.mp3\ttab\\x09here\\x0D\\x0Anext \"quoted\" \\ \\x01\t4096\t",
       R"({"node":"PC2","url":"orv://PC2/C:\\Music\\a.mp3",)"
       R"("description":"tab\there\r\nnext \"quoted\" \\ \u0001","size":4096,"modified":null})"},
      // A title set, a bell, C1's CSI and DEL: escaped in both.
      {Hit("\x1b]0;t\x07\xc2\x9b"
           "2J\x7f",
           std::nullopt),
       "PC2\torv://PC2/C:\\Music\\a.mp3\t\\x1B]0;t\\x07\\xC2\\x9B2J\\x7F\t4096\t",
       R"({"node":"PC2","url":"orv://PC2/C:\\Music\\a.mp3",)"
       R"("description":"\u001b]0;t\u0007\u009b2J\u007f","size":4096,"modified":null})"},
      // UTF-8 stays as it is.
      {Hit("caf\xc3\xa9", std::nullopt), "PC2\torv://PC2/C:\\Music\\a.mp3\tcaf\xc3\xa9\t4096\t",
       "{\"node\":\"PC2\",\"url\":\"orv://PC2/"
       "C:\\\\Music\\\\a.mp3\",\"description\":\"caf\xc3\xa9\","
       "\"size\":4096,\"modified\":null}"},
      // Each byte that is not UTF-8 is \xHH on a terminal and a lone surrogate in JSON.
      {Hit("caf\xe9", std::nullopt, "orv://PC2/C:\\\xe9t\xc3\xa9\xff.mp3"),
       "PC2\torv://PC2/C:\\\\xE9t\xc3\xa9\\xFF.mp3\tcaf\\xE9\t4096\t",
       R"({"node":"PC2","url":"orv://PC2/C:\\\udce9t)"
       "\xc3\xa9"
       R"(\udcff.mp3",)"
       R"("description":"caf\udce9","size":4096,"modified":null})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui_headless::HitLine(c.hit), c.line);
    EXPECT_EQ(ui_headless::HitJson(c.hit), c.json);
  }
}

}  // namespace
