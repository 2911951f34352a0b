// Throughput of the 16.16 multiply, divide and point transform beside the same operations in
// plain double precision.

#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_timer.h"
#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"

namespace {

using scryva::Fixed;
using scryva::FixedMatrix;
using scryva::FixedPoint;

constexpr int kCount = 4096;    // operands per pass: they stay in the first-level cache
constexpr int kPasses = 500;    // passes per timed run
constexpr int kRepeats = 7;

struct DoublePoint {
  double x;
  double y;
};

struct DoubleMatrix {
  double a, b, c, d, tx, ty;
};

template <class Work>
double Time(Work&& work) {
  return scryva::bench::BestSeconds(kRepeats, [&] {
    for (int pass = 0; pass < kPasses; ++pass) work();
  });
}

void Report(const char* name, double fixed_seconds, double double_seconds) {
  const double operations = static_cast<double>(kCount) * kPasses;
  char line[64];
  std::snprintf(line, sizeof line, "%s (16.16)", name);
  scryva::bench::PrintRate(line, operations, fixed_seconds);
  std::snprintf(line, sizeof line, "%s (double)", name);
  scryva::bench::PrintRate(line, operations, double_seconds);
  std::snprintf(line, sizeof line, "%s speed ratio 16.16 / double", name);
  scryva::bench::PrintRatio(line, double_seconds, fixed_seconds);
}

}  // namespace

int main() {
  std::mt19937 rng(1);
  // Operands between -128.0 and 128.0, divisors kept away from zero.
  std::uniform_int_distribution<Fixed> operand(-0x800000, 0x800000);
  std::vector<Fixed> fa(kCount), fb(kCount), fout(kCount);
  std::vector<double> da(kCount), db(kCount), dout(kCount);
  for (int i = 0; i < kCount; ++i) {
    fa[i] = operand(rng);
    fb[i] = operand(rng) | 0x100;
    da[i] = fa[i] / 65536.0;
    db[i] = fb[i] / 65536.0;
  }

  std::printf("%d operations per pass, %d passes, best of %d\n", kCount, kPasses, kRepeats);

  const double mul_fixed = Time([&] {
    for (int i = 0; i < kCount; ++i) fout[i] = scryva::FixedMul(fa[i], fb[i]);
    scryva::bench::KeepAlive(fout[0]);
  });
  const double mul_double = Time([&] {
    for (int i = 0; i < kCount; ++i) dout[i] = da[i] * db[i];
    scryva::bench::KeepAlive(dout[0]);
  });
  Report("FixedMul", mul_fixed, mul_double);

  const double div_fixed = Time([&] {
    for (int i = 0; i < kCount; ++i) fout[i] = scryva::FixedDiv(fa[i], fb[i]);
    scryva::bench::KeepAlive(fout[0]);
  });
  const double div_double = Time([&] {
    for (int i = 0; i < kCount; ++i) dout[i] = da[i] / db[i];
    scryva::bench::KeepAlive(dout[0]);
  });
  Report("FixedDiv", div_fixed, div_double);

  const FixedMatrix m{0x18000, 0x4000, -0x2000, 0x14000, 0x640000, -0x320000};
  const DoubleMatrix dm{m.a / 65536.0, m.b / 65536.0, m.c / 65536.0,
                        m.d / 65536.0, m.tx / 65536.0, m.ty / 65536.0};
  std::vector<FixedPoint> fp(kCount), fq(kCount);
  std::vector<DoublePoint> dp(kCount), dq(kCount);
  for (int i = 0; i < kCount; ++i) {
    fp[i] = {fa[i], fb[i]};
    dp[i] = {da[i], db[i]};
  }
  const double transform_fixed = Time([&] {
    for (int i = 0; i < kCount; ++i) fq[i] = scryva::TransformPoint(m, fp[i]);
    scryva::bench::KeepAlive(fq[0]);
  });
  const double transform_double = Time([&] {
    for (int i = 0; i < kCount; ++i) {
      dq[i] = {dm.tx + dm.c * dp[i].y + dm.a * dp[i].x, dm.ty + dm.d * dp[i].y + dm.b * dp[i].x};
    }
    scryva::bench::KeepAlive(dq[0]);
  });
  Report("TransformPoint", transform_fixed, transform_double);
  return 0;
}
