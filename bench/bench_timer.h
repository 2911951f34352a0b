#pragma once
// Timing helpers for the benchmark programs: best-of-N wall time and figure printing.

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace scryva::bench {

// Runs `work` `repeats` times and returns the fastest run in seconds.
template <class Work>
double BestSeconds(int repeats, Work&& work) {
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed.count() < best) best = elapsed.count();
  }
  return best;
}

// Keeps a value alive so that the optimiser cannot drop the work that made it.
template <class T>
void KeepAlive(const T& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

inline void PrintRate(const char* what, double operations, double seconds) {
  std::printf("%-44s %14.0f ops/s\n", what, operations / seconds);
}

inline void PrintRatio(const char* what, double ours, double reference) {
  std::printf("%-44s %14.2f\n", what, ours / reference);
}

}  // namespace scryva::bench
