/*
 * Shows three rows of w.Results from w.TopRow on and keeps w.SelectedRow as an index into the
 * whole table, so that a selection outlives paging. The arrow and key handlers change one of the
 * two and then call xResultRefresh, which rewrites the labels and selects again through
 * OnDetailsClick. That call fills lURL, from which OnActionClick takes the address to download.
 */
#include "nimbo/display.h"

#include "base/byte_amount.h"
#include "base/text.h"
#include "messaging/urls.h"
#include "nimbo/download_feedback.h"

namespace window {
namespace {

void Colour3(Nimbo& nimbo, int i, Colour colour) {
  nimbo.w.lSource[i].fore = colour;
  nimbo.w.lFile[i].fore = colour;
  nimbo.w.lDetails[i].fore = colour;
}

}  // namespace

std::string SizeTip(const ResultRow& row) {
  if (row.URL.empty()) return {};
  std::string exact = text::ExactBytes(row.Size);
  return row.Size < 1024 ? exact : text::AmountText(row.Size) + " (" + exact + ")";
}

void xResultRefresh(Nimbo& nimbo) {
  Window& w = nimbo.w;
  // Only takes the colours away: SelectedRow and the detail labels stay, so the loop can find the
  // selection again.
  OnDetailsClick(nimbo, -1);
  for (int i = 0; i < 3; ++i) {
    const ResultRow& row = w.Results[w.TopRow + i];
    if (row.URL.empty()) {
      w.lSource[i].caption.clear();
      w.lFile[i].caption = "(nothing)";
      w.lDetails[i].caption.clear();
    } else {
      w.lSource[i].caption = row.Source + ":";
      std::string path = messaging::AnalyzeUrl(nimbo.pc.zelk, row.URL).Path;
      // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the
      // whole path. "C:\docs\a.txt" is cut at 8 and gives "a.txt".
      std::string name = path.substr(path.find_last_of('\\') + 1);
      w.lFile[i].caption = name + ", " + row.Description.substr(0, 30) + "...";
      w.lDetails[i].caption = "Size: " + std::to_string(row.Size) + ", Modified: " +
                              (row.Modified ? dates::SystemDateText(*row.Modified) : std::string{});
    }
    // With TopRow 5, a SelectedRow of 6 is display row 1. A selection outside the three rows
    // matches no i and gets no highlight.
    if (w.SelectedRow - w.TopRow == i) OnDetailsClick(nimbo, i);
  }
  w.lDisplayLocal.enabled = !w.LocalView;
}

void OnDetailsClick(Nimbo& nimbo, int i) {
  Window& w = nimbo.w;
  for (int row = 0; row < 3; ++row) Colour3(nimbo, row, kBlack);
  if (i < 0 || i > 2) return;
  w.SelectedRow = static_cast<uint8_t>(w.TopRow + i);
  Colour3(nimbo, i, kRed);
  const ResultRow& row = w.Results[w.SelectedRow];
  w.lURL.caption = row.URL;
  w.lLongDesc.caption = row.URL.empty() ? std::string{} : row.Description;
  // Only rows of the local collection can be removed, not search results.
  w.lRemove.enabled = w.LocalView;
}

void OnUpMouseDown(Nimbo& nimbo) {
  Window& w = nimbo.w;
  w.iUpResults.border = true;
  if (w.TopRow > 0) {
    --w.TopRow;
    w.iDownResults.visible = true;
  } else {
    w.iUpResults.visible = false;
  }
  xResultRefresh(nimbo);
}

void OnDownMouseDown(Nimbo& nimbo) {
  Window& w = nimbo.w;
  w.iDownResults.border = true;
  // The last step goes from 97 to 98, which shows rows 98 to 100, the end of the table; a further
  // step would make xResultRefresh read past it.
  if (w.TopRow > 97) {
    w.iDownResults.visible = false;
  } else {
    ++w.TopRow;
    w.iUpResults.visible = true;
  }
  xResultRefresh(nimbo);
}

void OnUpMouseUp(Nimbo& nimbo) { nimbo.w.iUpResults.border = false; }
void OnDownMouseUp(Nimbo& nimbo) { nimbo.w.iDownResults.border = false; }

bool OnSearchKeyDown(Nimbo& nimbo, int key_code, bool modifier_held) {
  Window& w = nimbo.w;
  if (key_code != kKeyDown && key_code != kKeyUp) return false;
  // A plain key acts as a press on the arrow image, border included, until OnSearchKeyUp takes the
  // border off. With a modifier the selection moves and TopRow stays.
  if (!modifier_held) {
    key_code == kKeyDown ? OnDownMouseDown(nimbo) : OnUpMouseDown(nimbo);
    return true;
  }
  if (key_code == kKeyDown && w.SelectedRow < kRows - 1) {
    ++w.SelectedRow;
  } else if (key_code == kKeyUp && w.SelectedRow > 0) {
    --w.SelectedRow;
  } else {
    return false;
  }
  xResultRefresh(nimbo);
  return true;
}

bool OnSearchKeyUp(Nimbo& nimbo, int key_code) {
  if (key_code == kKeyDown) {
    OnDownMouseUp(nimbo);
  } else if (key_code == kKeyUp) {
    OnUpMouseUp(nimbo);
  } else {
    return false;
  }
  return true;
}

void OnActionClick(Nimbo& nimbo, int k) {
  if (k < 0 || k > 4 || text::Upper(nimbo.w.lAction[k].caption) != "DOWNLOAD") return;
  if (RefuseDownloadOfNothing(nimbo)) return;
  // Set before the dialog opens, as ShowDialog is given no URL of its own.
  nimbo.DLBox.xDownloadURL = nimbo.w.lURL.caption;
  desktop::ShowDialog(nimbo.DLBox);
}

void xClearIfNeedBe(Nimbo& nimbo) {
  if (!nimbo.w.LocalView) return;
  // Cleared before the refresh, which reads it to enable lDisplayLocal and lRemove. It also stops
  // an xRestoreAll that is still loading rows between events.
  nimbo.w.LocalView = false;
  for (ResultRow& row : nimbo.w.Results) row.URL.clear();
  xResultRefresh(nimbo);
}

void OnMouseOver(Element& label) {
  // The underline doubles as the mark of a highlighted label, by which ResetHover knows what to
  // restore.
  if (label.underline || !label.enabled) return;
  label.fore = kBlue;
  label.underline = true;
}

void ResetHover(Nimbo& nimbo) {
  Window& w = nimbo.w;
  std::vector<Element*> resets = {&w.lFind, &w.lHelp};
  for (Element& action : w.lAction) resets.push_back(&action);
  for (Element* label : resets) {
    if (!label->underline) continue;
    label->fore = kBlack;
    label->underline = false;
  }
}

}  // namespace window
