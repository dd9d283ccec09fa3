// The median time of an action run many times, in microseconds: one clock
// read on each side of each run, none inside it.
#ifndef ZELCAM_BENCH_MEDIAN_TIME_H
#define ZELCAM_BENCH_MEDIAN_TIME_H

#include <algorithm>
#include <chrono>
#include <vector>

namespace zelcam::bench {

template <typename Action>
double MedianUs(int runs, Action action) {
  std::vector<double> us;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    action(run);
    const auto stop = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  std::sort(us.begin(), us.end());
  return us[us.size() / 2];
}

}  // namespace zelcam::bench

#endif
