// The parts a window model is made of, free of any toolkit: labels, images and frames with the
// properties that handlers change, text boxes, lists, a tree and a timer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

struct Colour {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Colour&) const = default;
};
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kRed{255, 0, 0};
inline constexpr Colour kBlue{0, 0, 255};

// A label, an image or a frame: the properties the handlers touch.
struct Element {
  std::string caption;
  Colour fore = kBlack;
  bool underline = false;
  bool visible = true;
  bool enabled = true;
  bool border = false;  // the pressed look of the arrow images and the dialog's button labels
};

struct TextBox {
  std::string text;
};

struct ListBox {
  std::vector<std::string> items;
};

struct FileList {
  std::string path;
  std::vector<std::string> files;
};

struct TreeNode {
  std::string key;
  std::string caption;
  std::string parent;  // key of the parent; empty for the root
  int picture = 0;     // number in the image list; 0 for none
  bool expanded = false;
};

struct Tree {
  std::vector<TreeNode> nodes;
  int selected = -1;  // index into nodes
};

struct Timer {
  int interval = 1;  // milliseconds
  bool enabled = true;
};

}  // namespace ui
