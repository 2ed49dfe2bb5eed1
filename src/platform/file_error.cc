#include "platform/file_error.h"

namespace platform {

FileError::FileError(int error_number, const std::string& operation, const std::string& path)
    : std::system_error(error_number, std::generic_category(), "cannot " + operation + " " + path),
      path_(path) {}

}  // namespace platform
