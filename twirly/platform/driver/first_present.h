// Start-up measurement: with PM_REPORT_FIRST_PRESENT=1 in the environment, the first frame
// that reaches a visible window is reported on standard error as one line
// "first-present <CLOCK_MONOTONIC nanoseconds>", for bench/startup to compare with the time
// the program was started.
#pragma once

namespace pm::driver {

class FirstPresentReport {
  public:
    FirstPresentReport();
    // Call after each present to a visible window; writes the line the first time only.
    void presented();

  private:
    bool m_pending;
};

} // namespace pm::driver
