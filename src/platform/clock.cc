/*
 * Turns time readings into calendar fields and nanosecond counts. SystemClock reads the host's
 * real-time clock for both, and LocalMomentOf sends file times through the same local-time
 * conversion. FakeClock keeps its calendar time apart from its wall time, which is the host's plus
 * all that it was advanced.
 */
#include "platform/clock.h"

#include <time.h>

#include <thread>

namespace platform {
namespace {

Moment FromTimespec(const timespec& ts) {
  // The calendar fields change once a second; the programs ask for the time far more often.
  thread_local time_t last_second = -1;
  // One per thread, so concurrent callers share no cached fields and need no lock.
  thread_local tm local{};
  if (ts.tv_sec != last_second) {
    localtime_r(&ts.tv_sec, &local);
    last_second = ts.tv_sec;
  }
  Moment m;
  m.year = local.tm_year + 1900;
  m.month = local.tm_mon + 1;
  m.day = local.tm_mday;
  m.hour = local.tm_hour;
  m.minute = local.tm_min;
  m.second = local.tm_sec;
  // Cut, not rounded: 999999999 ns gives 999, so the field never reaches 1000.
  m.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return m;
}

timespec HostWallTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts;
}

int64_t NanosecondsOf(const timespec& ts) {
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

Moment SystemClock::Now() { return FromTimespec(HostWallTime()); }

int64_t SystemClock::WallNanoseconds() { return NanosecondsOf(HostWallTime()); }

void SystemClock::Sleep(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

int64_t FakeClock::WallNanoseconds() { return NanosecondsOf(HostWallTime()) + advanced_ns_; }

void FakeClock::Advance(std::chrono::milliseconds duration) {
  // Held apart from now_, so Set leaves the wall time alone.
  advanced_ns_ += std::chrono::nanoseconds(duration).count();
  // timegm/gmtime treat the fields as plain calendar arithmetic, free of the host's time zone.
  tm t{};
  t.tm_year = now_.year - 1900;
  t.tm_mon = now_.month - 1;
  t.tm_mday = now_.day;
  t.tm_hour = now_.hour;
  t.tm_min = now_.minute;
  t.tm_sec = now_.second;
  // At 23:59:59.900, advancing 200 ms carries one second into the next day and leaves 100 ms:
  // 00:00:00.100.
  int64_t total_ms = static_cast<int64_t>(timegm(&t)) * 1000 + now_.millisecond + duration.count();
  time_t seconds = static_cast<time_t>(total_ms / 1000);
  tm out{};
  gmtime_r(&seconds, &out);
  now_ = Moment{out.tm_year + 1900,
                out.tm_mon + 1,
                out.tm_mday,
                out.tm_hour,
                out.tm_min,
                out.tm_sec,
                static_cast<int>(total_ms % 1000)};
}

Moment LocalMomentOf(int64_t nanoseconds_since_epoch) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(nanoseconds_since_epoch / 1000000000);
  // 1500000000 ns splits into 1 s and 500000000 ns, which becomes millisecond 500.
  ts.tv_nsec = static_cast<long>(nanoseconds_since_epoch % 1000000000);
  return FromTimespec(ts);
}

}  // namespace platform
