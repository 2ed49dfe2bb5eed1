// The one error the platform layer raises: a file-system operation that the system refused,
// naming the operation, the virtual path and the reason, for example
//   cannot open C:\ORV\Nimbo\Nimbo.dat for appending: Permission denied
#pragma once

#include <string>
#include <system_error>

namespace platform {

class FileError : public std::system_error {
 public:
  FileError(int error_number, const std::string& operation, const std::string& path);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace platform
