// The clock of the platform layer: the local date and time of day, and the seconds since midnight
// with their fraction, all taken from one reading so that a log record's fraction and its time
// text belong to the same instant; and the wall time in nanoseconds since the epoch, the scale of
// file times, for what is compared with them or with another node's clock. Tests use FakeClock,
// whose time only moves when told to (or when the code under test sleeps).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace platform {

struct Moment {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;

  // Seconds since midnight, as finely as the clock gives it (milliseconds).
  double SecondsSinceMidnight() const {
    return hour * 3600.0 + minute * 60.0 + second + millisecond / 1000.0;
  }
  bool operator==(const Moment&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Moment Now() = 0;
  // Nanoseconds since the epoch, on the clock that file times use.
  virtual int64_t WallNanoseconds() = 0;
  // Lets the caller wait; a fake clock advances its time instead of blocking.
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

class SystemClock final : public Clock {
 public:
  Moment Now() override;
  // May be read from any thread (a message library's callbacks read it).
  int64_t WallNanoseconds() override;
  void Sleep(std::chrono::milliseconds duration) override;
};

// Its wall time is the host's, moved on by all that the clock was advanced or slept, whatever its
// Moment says: the code under test compares it with the times the host gives the files that the
// test writes, which it may never lag.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(Moment start) : now_(start) {}
  Moment Now() override { return now_; }
  int64_t WallNanoseconds() override;
  void Sleep(std::chrono::milliseconds duration) override { Advance(duration); }
  void Set(Moment moment) { now_ = moment; }
  // Moves the time forward, carrying into the next day (and month and year) where needed.
  void Advance(std::chrono::milliseconds duration);

 private:
  Moment now_;
  std::atomic<int64_t> advanced_ns_{0};
};

// Seconds from one reading of SecondsSinceMidnight to a later one, across midnight too.
inline double SecondsBetween(double start, double now) {
  double elapsed = now - start;
  return elapsed < 0 ? elapsed + 86400 : elapsed;
}

// The local date and time of a file time given in nanoseconds since the epoch.
Moment LocalMomentOf(int64_t nanoseconds_since_epoch);

}  // namespace platform
