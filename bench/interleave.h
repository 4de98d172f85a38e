// Timing on a shared, loaded machine: the functions of one comparison run in rounds, one batch of
// each per round in turn, so that a change of the machine's speed during the measurement touches
// all of them alike. A ratio is the median of the rounds' ratios, a time the median of the
// rounds' times.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace kz::bench {

using Fn = std::function<void()>;

inline double Seconds(const Fn& f, int runs) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs of f that together take at least `floor` seconds (one at least).
inline int BatchFor(const Fn& f, double floor) {
  f();
  int n = 1;
  while (n < (1 << 24) && Seconds(f, n) < floor) n *= 2;
  return n;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Seconds per run of each function, one entry per round.
class Rounds {
 public:
  explicit Rounds(std::vector<Fn> fns, double floor = 0.002) : fns_(std::move(fns)), times_(fns_.size()) {
    for (const Fn& f : fns_) batch_.push_back(BatchFor(f, floor));
  }
  // One round: a batch of every function in turn; the seconds per run of function 0.
  double round() {
    for (size_t i = 0; i < fns_.size(); ++i) times_[i].push_back(Seconds(fns_[i], batch_[i]) / batch_[i]);
    return times_[0].back();
  }
  void run(int rounds) {
    for (int r = 0; r < rounds; ++r) round();
  }
  double time(size_t i) const { return Median(times_[i]); }
  // The median over the rounds of time(i) / time(j).
  double ratio(size_t i, size_t j) const {
    std::vector<double> r;
    for (size_t k = 0; k < times_[i].size(); ++k) r.push_back(times_[i][k] / times_[j][k]);
    return Median(r);
  }
  // The median over the rounds of f(seconds of every function in that round).
  double of(const std::function<double(const std::vector<double>&)>& f) const {
    std::vector<double> r;
    for (size_t k = 0; k < times_[0].size(); ++k) {
      std::vector<double> t;
      for (const std::vector<double>& v : times_) t.push_back(v[k]);
      r.push_back(f(t));
    }
    return Median(r);
  }

 private:
  std::vector<Fn> fns_;
  std::vector<int> batch_;
  std::vector<std::vector<double>> times_;
};

}  // namespace kz::bench
