// A signal from one thread to a loop that rests in poll: Notify makes the descriptor readable,
// Clear makes it quiet again. Notifies that come before a Clear count once.
#pragma once

namespace platform {

class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  void Notify();
  void Clear();
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

}  // namespace platform
