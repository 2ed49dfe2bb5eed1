#include "platform/wake_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace platform {

WakeSignal::WakeSignal() : descriptor_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

WakeSignal::~WakeSignal() { ::close(descriptor_); }

void WakeSignal::Notify() {
  uint64_t one = 1;
  // Only a counter at its limit refuses, and that is readable already.
  [[maybe_unused]] ssize_t written = ::write(descriptor_, &one, sizeof one);
}

void WakeSignal::Clear() {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t read = ::read(descriptor_, &count, sizeof count);
}

}  // namespace platform
