// The fields of an "Item" answer travel separated by commas, so a comma inside a URL or a
// description would shift every later field at the receiver. The responder writes "%" as "%25"
// and "," as "%2C" in those two fields, and the receiver turns them back, so that a file whose
// name holds a comma is filed whole and can still be downloaded between two copies of the program.
#pragma once

#include <string>
#include <string_view>

namespace window {

std::string EscapeItemField(std::string_view field);
std::string UnescapeItemField(std::string_view field);

}  // namespace window
