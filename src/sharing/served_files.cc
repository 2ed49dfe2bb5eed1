#include "sharing/served_files.h"

#include <algorithm>

#include "sharing/shared_roots.h"

namespace sharing {
namespace {

bool WithinAny(const std::string& real, const std::vector<std::string>& bounds) {
  return std::any_of(bounds.begin(), bounds.end(),
                     [&](const std::string& bound) { return Within(real, bound); });
}

}  // namespace

ServedFile OpenToSend(platform::Os& os, const std::string& path) {
  ServedFile served;
  try {
    served.file.emplace(os.OpenRegular(path));
    served.size = os.Info(*served.file).size;
  } catch (const platform::FileError& e) {
    served.file.reset();
    served.refusal = e.code() == platform::NotRegularFile() ? "not a regular file"
                     : e.code() == std::errc::no_such_file_or_directory
                         ? "no such file"
                         : "cannot be read: " + e.code().message();
  }
  return served;
}

std::vector<std::string> ServingBounds(platform::Os& os, const std::vector<SharedRoot>& roots,
                                       const std::string& path) {
  std::vector<std::string> bounds = RealRootsOver(roots, path);
  size_t folder_end = path.find_last_of('\\');
  if (bounds.empty() && folder_end != std::string::npos) {
    try {
      bounds.push_back(os.RealPath(path.substr(0, std::max<size_t>(folder_end, 3))));
    } catch (const platform::FileError&) {
      // No folder, nothing to serve from.
    }
  }
  return bounds;
}

std::string WhyNotServed(platform::Os& os, const std::vector<std::string>& bounds,
                         const std::string& path) {
  std::optional<platform::FileInfo> info = os.Stat(path);
  if (!info) return "no such file";
  try {
    if (!WithinAny(os.RealPath(path), bounds)) return "no longer shared";
  } catch (const platform::FileError&) {
    return "no such file";
  }
  return info->is_regular ? "" : "not a regular file";
}

ServedFile OpenSharedToSend(platform::Os& os, const std::vector<std::string>& bounds,
                            const std::string& path) {
  // Looked at before the open, so that nothing outside is opened at all; checked again on the
  // open file, so that a link put in between leads nowhere either.
  if (std::string why = WhyNotServed(os, bounds, path); !why.empty()) return {{}, 0, why};
  ServedFile served = OpenToSend(os, path);
  if (!served.file) return served;
  try {
    if (WithinAny(os.RealPathOf(*served.file), bounds)) return served;
  } catch (const platform::FileError&) {
    // Where it lies cannot be told: it is not served.
  }
  return {{}, 0, "no longer shared"};
}

}  // namespace sharing
