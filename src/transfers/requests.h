// Transfer requests for the ZELK transfer service: list a directory, delete a file, copy a file
// to or from another computer. A copy whose file lies on this computer is made at once.
#pragma once

#include <string>
#include <string_view>

#include "messaging/messaging.h"

namespace transfers {

// With kUrlAddress the path argument named by each request is a URL holding computer and path.
inline constexpr int kUrlAddress = 2;

// Each gives whether the request went out (or the local copy was made). A path that holds a line
// break would add lines of its own to the request: such a request is not made.
bool RequestDirectoryList(messaging::Zelk& zelk, std::string_view sending_process, std::string_view computer,
                          std::string_view path, int mode);
bool RequestDelete(messaging::Zelk& zelk, std::string_view sending_process, std::string_view computer,
                   std::string_view path, int mode);
bool RequestUpload(messaging::Zelk& zelk, std::string_view sending_process, std::string_view computer,
                   std::string_view source, std::string_view target, int mode);

// What a download request may carry beyond its path lines, each as a line of its own that an
// engine which does not know it passes over.
struct DownloadTags {
  // Drawn at random by the asker and recorded with the transfer, so that the asker follows its
  // own transfer and not another one of the same file.
  std::string request;
  // The number of a failed transfer of the same file to the same target, whose partial file the
  // new one goes on from.
  std::string resumes;
  // A file at the target is replaced, even one that appears while the file travels; without it
  // the download fails rather than replace anything.
  bool replace = false;
};
inline constexpr const char* kRequestLine = "RequestId";
inline constexpr const char* kResumesLine = "Resumes";
inline constexpr const char* kReplaceLine = "Replace";

bool RequestDownload(messaging::Zelk& zelk, std::string_view sending_process, std::string_view computer,
                     std::string_view source, int mode, std::string_view target,
                     const DownloadTags& tags = {});

}  // namespace transfers
