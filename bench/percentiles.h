// Times and ratios as the table gives them: the median and the 90th
// percentile (nearest rank), so a figure with two modes shows both. An
// action's time is one clock read on each side of each run, none inside it,
// and what a run needs first (typing into a field) is done outside it.
#ifndef ZELCAM_BENCH_PERCENTILES_H
#define ZELCAM_BENCH_PERCENTILES_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zelcam::bench {

struct Percentiles {
  double median = 0;
  double p90 = 0;
};

// Of at least one value.
inline double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

inline Percentiles PercentilesOf(const std::vector<double>& values) {
  return {Percentile(values, 0.5), Percentile(values, 0.9)};
}

template <typename Prepare, typename Action>
Percentiles TimeUs(int runs, Prepare prepare, Action action) {
  std::vector<double> us;
  for (int run = 0; run < runs; ++run) {
    prepare(run);
    const auto start = std::chrono::steady_clock::now();
    action(run);
    const auto stop = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  return PercentilesOf(us);
}

}  // namespace zelcam::bench

#endif
