/*
 * Saves the window's placement, the chosen category and the search text as three entries of the
 * settings databank, and brings them back at the next start. The placement is one text that must
 * parse completely or is dropped. The search text comes back only together with a category that
 * the tree still has.
 */
#include "nimbo/remembered.h"

#include <charconv>
#include <vector>

#include "base/text.h"
#include "databank/entries.h"
#include "nimbo/collection.h"

namespace window {
namespace {

constexpr const char* kPlacementKey = "Window placement";
constexpr const char* kCategoryKey = "Last category";
constexpr const char* kSearchKey = "Last search";

// Far beyond any screen, yet far from overflowing what a toolkit adds to it.
constexpr int kLargestCoordinate = 100'000;
constexpr int kSmallestSide = 100;

std::optional<int> Coordinate(std::string_view text) {
  text = text::Trim(text);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text has to be one number: "12px" stops before its end and is refused, as
  // are empty text and a number too large for int.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (value < -kLargestCoordinate || value > kLargestCoordinate) return std::nullopt;
  return value;
}

// "x,y,width,height".
std::optional<Placement> PlacementOf(std::string_view text) {
  std::vector<std::string> parts = text::Split(text, ',');
  if (parts.size() != 4) return std::nullopt;
  std::optional<int> numbers[4];
  for (size_t i = 0; i < 4; ++i) {
    numbers[i] = Coordinate(parts[i]);
    if (!numbers[i]) return std::nullopt;
  }
  Placement placement{*numbers[0], *numbers[1], *numbers[2], *numbers[3]};
  // Only the sides have a lower limit, since x and y may be negative: "-1200,40,800,600" is taken,
  // "10,10,99,400" is not.
  if (placement.width < kSmallestSide || placement.height < kSmallestSide) return std::nullopt;
  return placement;
}

}  // namespace

void RecallWindow(Nimbo& nimbo) {
  databank::Store& db = nimbo.pc.db;
  Window& w = nimbo.w;
  // Looked at for the user's sake: the databank log of a run stays what it always was.
  w.placement = PlacementOf(databank::Peek(db, w.SettingsDatabank, kPlacementKey));
  int category = TreeNodeByCaption(w, databank::Peek(db, w.SettingsDatabank, kCategoryKey));
  // Without its category the saved text is not restored either, so the search box keeps what it
  // held.
  if (category < 0) return;
  w.TreeView.selected = category;
  w.tSearchFor.text = databank::Peek(db, w.SettingsDatabank, kSearchKey);
}

void RememberWindow(Nimbo& nimbo) {
  databank::Store& db = nimbo.pc.db;
  Window& w = nimbo.w;
  // With no placement in the model, the entry of an earlier run stays as it is.
  if (w.placement) {
    const Placement& p = *w.placement;
    databank::Set(db, w.SettingsDatabank, kPlacementKey,
                  std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.width) +
                      "," + std::to_string(p.height));
  }
  databank::Set(db, w.SettingsDatabank, kCategoryKey, SelectedCaption(w));
  databank::Set(db, w.SettingsDatabank, kSearchKey, w.tSearchFor.text);
}

}  // namespace window
