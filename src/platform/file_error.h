// The one error the platform layer raises: a file-system operation that the system refused,
// naming the operation, the virtual path and the reason, for example
//   cannot open for appending C:\ORV\Nimbo\Nimbo.dat: Permission denied
// What a person at this computer is shown names the host file as well:
//   cannot open for appending C:\ORV\Nimbo\Nimbo.dat (/home/a/.orv/drive_c/ORV/Nimbo/Nimbo.dat):
//   Permission denied
#pragma once

#include <exception>
#include <string>
#include <system_error>

namespace platform {

class FileError : public std::system_error {
 public:
  // `host_path` is where the virtual path lies on this host, when it is known.
  FileError(int error_number, const std::string& operation, const std::string& path,
            const std::string& host_path = "");
  FileError(std::error_code error, const std::string& operation, const std::string& path,
            const std::string& host_path = "");
  const std::string& path() const { return path_; }
  // what() names only the virtual path: logs and records quote it, and they read the same on
  // every host, and a record that goes to another computer tells it nothing of this one.
  // Made when asked: some callers throw and catch these as a matter of course.
  std::string shown() const;

 private:
  std::string operation_;
  std::string path_;
  std::string host_path_;
};

// The reason of a FileError for a FIFO, socket or device where only a regular file will do:
// "not a regular file".
std::error_code NotRegularFile();

// The text of an error for the person at this computer: a FileError's names the host file too.
std::string ShownText(const std::exception& error);

}  // namespace platform
