// The categories of files in the ORV network: the search window's tree, and the descriptions
// that files take when they are added to a collection ("Audio file").
#pragma once

#include <string>
#include <string_view>

namespace sharing {

struct Category {
  const char* key;
  const char* caption;
  const char* parent;  // the key of the parent; empty for the root
  int picture;         // in the tree's image list; 0 for none
};

inline constexpr Category kCategories[] = {
    {"orvnet", "ORV network", "", 10},
    {"audio", "Audio", "orvnet", 7},
    {"mp3", "MP3", "audio", 11},
    {"module", "Module", "audio", 3},
    {"buycd", "CD-ROM", "audio", 12},
    {"video", "Video", "orvnet", 5},
    {"picture", "Picture", "video", 13},
    {"movie", "Movie", "video", 1},
    {"text", "Text", "orvnet", 8},
    {"art", "Art", "text", 2},
    {"documentation", "Documentation", "text", 4},
    {"software", "Software", "orvnet", 6},
    {"hardware", "Hardware", "orvnet", 9},
    {"other", "Other", "orvnet", 0},
};

// What a file added under a category is described as, until its owner says more.
inline std::string NewFileDescription(std::string_view caption) {
  return std::string(caption) + " file";
}

// The category a file's type suggests, by the common extensions of its name ("Other" for any
// other): what a file added without a chosen category is described by.
std::string_view CategoryOfFileName(std::string_view name);

}  // namespace sharing
