#pragma once
// Figures of work measured at several sizes: the growth exponent between the smallest and
// the largest, and reference programs timed in the same run.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

namespace scryva::bench {

// The exponent k of time ~ size^k between two measurements; 0 when either failed.
inline double GrowthExponent(double small_size, double small_seconds, double large_size,
                             double large_seconds) {
  if (small_seconds <= 0 || large_seconds <= 0) return 0;
  return std::log(large_seconds / small_seconds) / std::log(large_size / small_size);
}

// Wall seconds of a shell command (its output discarded); -1 when it could not run.
inline double CommandSeconds(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // qpdf --check answers 3 for warnings, which is still a full check.
  if (status == -1 || (WIFEXITED(status) && WEXITSTATUS(status) == 127)) return -1;
  return elapsed.count();
}

}  // namespace scryva::bench
