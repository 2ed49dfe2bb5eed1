// The result display: three rows of the result table at a time, the selected row's details, paging
// with the arrow images and keys, the download action and the hover highlighting of link labels.
#pragma once

#include "nimbo/nimbo.h"

namespace window {

inline constexpr int kKeyUp = 38;
inline constexpr int kKeyDown = 40;

void xResultRefresh(Nimbo& nimbo);
// What a row's size is in a reader's words, "4.0 KB (4,096 bytes)"; empty for an empty row.
std::string SizeTip(const ResultRow& row);
// Selects display row i (0 to 2); -1 only takes every highlight away.
void OnDetailsClick(Nimbo& nimbo, int i);
void OnUpMouseDown(Nimbo& nimbo);
void OnDownMouseDown(Nimbo& nimbo);
void OnUpMouseUp(Nimbo& nimbo);
void OnDownMouseUp(Nimbo& nimbo);
// Gives whether the key was consumed.
bool OnSearchKeyDown(Nimbo& nimbo, int key_code, bool modifier_held);
bool OnSearchKeyUp(Nimbo& nimbo, int key_code);
void OnActionClick(Nimbo& nimbo, int k);
void xClearIfNeedBe(Nimbo& nimbo);
// The mouse is over a link-like label: blue and underlined.
void OnMouseOver(Element& label);
// The mouse is over the background: the highlighted links that reset go back to black.
void ResetHover(Nimbo& nimbo);

}  // namespace window
