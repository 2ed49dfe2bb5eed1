// Transfer requests for the ZELK transfer service: list a directory, delete a file, copy a file
// to or from another computer. A copy whose file lies on this computer is made at once.
#pragma once

#include <string_view>

#include "messaging/messaging.h"

namespace messaging {

// With kUrlAddress the path argument named by each request is a URL holding computer and path.
inline constexpr int kUrlAddress = 2;

// Each gives whether the request went out (or the local copy was made). A path that holds a line
// break would add lines of its own to the request: such a request is not made.
bool RequestDirectoryList(Zelk& zelk, std::string_view sending_process, std::string_view computer,
                          std::string_view path, int mode);
bool RequestDelete(Zelk& zelk, std::string_view sending_process, std::string_view computer,
                   std::string_view path, int mode);
bool RequestUpload(Zelk& zelk, std::string_view sending_process, std::string_view computer,
                   std::string_view source, std::string_view target, int mode);
// With `replace`, a file at the target is replaced, even one that appears while the file
// travels; without it the download fails rather than replace anything. The wish travels as a line
// "Replace Yes" of the request, which engines that do not know it pass over.
bool RequestDownload(Zelk& zelk, std::string_view sending_process, std::string_view computer,
                     std::string_view source, int mode, std::string_view target,
                     bool replace = false);

}  // namespace messaging
