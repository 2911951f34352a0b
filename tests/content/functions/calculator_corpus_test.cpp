// Calculator programs as real files carry them (tint transforms of DeviceN spaces and colour
// functions of shadings), evaluated over a grid of inputs and compared with the same programs
// run by a plain double-precision interpreter written here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <numbers>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "content/functions/calculator_function.h"
#include "tests/content/functions/function_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::FunctionDocument;

// --- The reference: PostScript semantics on doubles, integers kept apart from reals.
struct RefValue {
  enum Kind { kBoolean, kInteger, kReal } kind;
  double v;
};

struct RefProcedure;
// An operator name, a literal, or a procedure.
struct RefItem {
  std::string op;
  RefValue value{RefValue::kInteger, 0};
  const RefProcedure* procedure = nullptr;
  bool literal = false;
};
struct RefProcedure {
  std::vector<RefItem> items;
};

class Reference {
 public:
  explicit Reference(const std::string& program) {
    std::istringstream in(Spaced(program));
    std::string token;
    std::vector<RefProcedure*> open;
    while (in >> token) {
      if (token == "{") {
        procedures_.emplace_back();
        open.push_back(&procedures_.back());
        continue;
      }
      if (token == "}") {
        RefProcedure* done = open.back();
        open.pop_back();
        if (open.empty()) {
          program_ = done;
          break;
        }
        open.back()->items.push_back(RefItem{"", {}, done, false});
        continue;
      }
      const char first = token[0];
      if ((first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.') {
        const bool real = token.find('.') != std::string::npos;
        const RefValue value{real ? RefValue::kReal : RefValue::kInteger, std::strtod(token.c_str(), nullptr)};
        open.back()->items.push_back(RefItem{"", value, nullptr, true});
      } else {
        open.back()->items.push_back(RefItem{token, {}, nullptr, false});
      }
    }
  }

  // The outputs, or nothing when the program fails.
  std::optional<std::vector<double>> Run(const std::vector<double>& inputs, size_t n) {
    stack_.clear();
    for (double x : inputs) stack_.push_back({RefValue::kReal, x});
    if (!Execute(*program_)) return std::nullopt;
    if (stack_.size() < n) return std::nullopt;
    std::vector<double> out;
    for (size_t k = stack_.size() - n; k < stack_.size(); ++k) out.push_back(stack_[k].v);
    return out;
  }

 private:
  static std::string Spaced(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '{' || c == '}') {
        out += ' ';
        out += c;
        out += ' ';
      } else {
        out += c;
      }
    }
    return out;
  }

  bool Execute(const RefProcedure& procedure) {
    for (size_t i = 0; i < procedure.items.size(); ++i) {
      const RefItem& item = procedure.items[i];
      if (item.literal) {
        stack_.push_back(item.value);
      } else if (item.procedure != nullptr) {
        if (procedure.items[i + 1].op == "if") {
          if (Pop().v != 0 && !Execute(*item.procedure)) return false;
          ++i;
        } else {
          const RefProcedure* second = procedure.items[i + 1].procedure;
          const bool condition = Pop().v != 0;
          if (!Execute(condition ? *item.procedure : *second)) return false;
          i += 2;
        }
      } else if (!Operator(item.op)) {
        return false;
      }
    }
    return true;
  }

  // Exact at the quarter turns, as the engine is: the atan of sin and cos of 360 must be 0,
  // not a hair below a full turn.
  static double Sine(double degrees) {
    const double r = std::fmod(std::fmod(degrees, 360) + 360, 360);
    if (r == 0 || r == 180) return 0;
    if (r == 90) return 1;
    if (r == 270) return -1;
    return std::sin(r * std::numbers::pi / 180);
  }

  RefValue Pop() {
    RefValue v = stack_.back();
    stack_.pop_back();
    return v;
  }
  static RefValue Real(double v) { return {RefValue::kReal, v}; }

  bool Operator(const std::string& op) {
    const double kDegree = std::numbers::pi / 180;
    if (op == "pop") { Pop(); return true; }
    if (op == "exch") { std::swap(stack_[stack_.size() - 1], stack_[stack_.size() - 2]); return true; }
    if (op == "dup") { stack_.push_back(stack_.back()); return true; }
    if (op == "index") { const auto k = static_cast<size_t>(Pop().v); stack_.push_back(stack_[stack_.size() - 1 - k]); return true; }
    if (op == "copy") {
      const auto k = static_cast<size_t>(Pop().v);
      const size_t start = stack_.size() - k;
      for (size_t j = 0; j < k; ++j) stack_.push_back(stack_[start + j]);
      return true;
    }
    if (op == "roll") {
      const auto j = static_cast<long>(Pop().v);
      const auto k = static_cast<long>(Pop().v);
      const long shift = ((j % k) + k) % k;
      std::vector<RefValue> top(stack_.end() - k, stack_.end());
      for (long t = 0; t < k; ++t) stack_[stack_.size() - static_cast<size_t>(k) + static_cast<size_t>((t + shift) % k)] = top[static_cast<size_t>(t)];
      return true;
    }
    if (op == "true" || op == "false") { stack_.push_back({RefValue::kBoolean, op == "true" ? 1.0 : 0.0}); return true; }
    const RefValue b = Pop();
    const bool integers = b.kind == RefValue::kInteger && !stack_.empty() && stack_.back().kind == RefValue::kInteger;
    if (op == "neg") { stack_.push_back({b.kind, -b.v}); return true; }
    if (op == "abs") { stack_.push_back({b.kind, std::fabs(b.v)}); return true; }
    if (op == "sqrt") { stack_.push_back(Real(std::sqrt(b.v))); return true; }
    if (op == "sin") { stack_.push_back(Real(Sine(b.v))); return true; }
    if (op == "cos") { stack_.push_back(Real(Sine(b.v + 90))); return true; }
    if (op == "cvr") { stack_.push_back(Real(b.v)); return true; }
    if (op == "floor") { stack_.push_back({b.kind, std::floor(b.v)}); return true; }
    const RefValue a = Pop();
    if (op == "add") { stack_.push_back({integers ? RefValue::kInteger : RefValue::kReal, a.v + b.v}); return true; }
    if (op == "sub") { stack_.push_back({integers ? RefValue::kInteger : RefValue::kReal, a.v - b.v}); return true; }
    if (op == "mul") { stack_.push_back({integers ? RefValue::kInteger : RefValue::kReal, a.v * b.v}); return true; }
    if (op == "div") { stack_.push_back(Real(a.v / b.v)); return true; }
    if (op == "mod") {
      if (!integers) return false;
      stack_.push_back({RefValue::kInteger, std::fmod(a.v, b.v)});
      return true;
    }
    if (op == "atan") {
      double angle = std::atan2(a.v, b.v) / kDegree;
      if (angle < 0) angle += 360;
      stack_.push_back(Real(angle));
      return true;
    }
    if (op == "lt") { stack_.push_back({RefValue::kBoolean, a.v < b.v ? 1.0 : 0.0}); return true; }
    if (op == "gt") { stack_.push_back({RefValue::kBoolean, a.v > b.v ? 1.0 : 0.0}); return true; }
    ADD_FAILURE() << "the reference lacks " << op;
    return false;
  }

  std::deque<RefProcedure> procedures_;  // stable addresses
  RefProcedure* program_ = nullptr;
  std::vector<RefValue> stack_;
};

struct CorpusProgram {
  const char* name;
  int m;
  int n;
  const char* program;
  // On outputs within 0..1. Squares of small numbers lose relative precision in 16.16 (a
  // product is truncated to whole units), which a later sqrt or a large factor magnifies:
  // near the centre of the radial program a square below one unit becomes 0, and so its root.
  double tolerance;
};

std::ostream& operator<<(std::ostream& out, const CorpusProgram& c) { return out << c.name; }

class CalculatorCorpusTest : public ::testing::TestWithParam<CorpusProgram> {};

TEST_P(CalculatorCorpusTest, AgreesWithADoubleInterpreterInBothForms) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  const CorpusProgram& c = GetParam();
  Reference reference(c.program);
  testing::RunInEngine(ctx, [&] {
    const PdfFunctionHandle function = document.ParseFunction(
        ctx, testing::StreamText("<< /FunctionType 4 /Domain [" + testing::RepeatPair("0 1", c.m) +
                                     "] /Range [" + testing::RepeatPair("0 1", c.n) + "] >>",
                                 c.program));
    const PdfFunctionEvaluator values(ctx, function);
    const PdfFunctionSampleEvaluator bytes(ctx, function);
    const int steps = c.m == 1 ? 256 : c.m == 2 ? 33 : 9;
    int points = 0;
    std::vector<int> index(static_cast<size_t>(c.m), 0);
    for (;;) {
      std::vector<Fixed> in;
      std::vector<uint8_t> in_bytes;
      std::vector<double> in_doubles;
      for (int i : index) {
        const auto b = static_cast<uint8_t>(i * 255 / (steps - 1));
        in_bytes.push_back(b);
        in.push_back(SampleToFixed(b));
        in_doubles.push_back(SampleToFixed(b) / 65536.0);
      }
      const std::optional<std::vector<double>> expected = reference.Run(in_doubles, static_cast<size_t>(c.n));
      ASSERT_TRUE(expected.has_value());
      std::vector<Fixed> out(static_cast<size_t>(c.n));
      values.Evaluate(in.data(), out.data());
      std::vector<uint8_t> out_bytes(static_cast<size_t>(c.n));
      bytes.Evaluate(in_bytes.data(), out_bytes.data());
      for (size_t k = 0; k < out.size(); ++k) {
        const double clamped = std::clamp((*expected)[k], 0.0, 1.0);
        ASSERT_NEAR(out[k] / 65536.0, clamped, c.tolerance) << "point " << points << " output " << k;
        ASSERT_NEAR(out_bytes[k], clamped * 255, 1.0 + c.tolerance * 255) << "point " << points << " output " << k;
      }
      ++points;
      size_t i = 0;
      while (i < index.size() && ++index[i] == steps) index[i++] = 0;
      if (i == index.size()) break;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Files, CalculatorCorpusTest,
    ::testing::Values(
        CorpusProgram{"AtanTint", 3, 3,
                      "{ pop exch 360 mul dup sin exch cos atan 360 div sub abs .1 exch sub dup 0 lt { pop 0 } if "
                      "10 mul sqrt 1 exch sub dup dup }",
                      0.003},
        CorpusProgram{"CosTint", 3, 3,
                      "{ pop exch 360 mul sin 2 add 4 div sub abs .1 exch sub dup 0 lt { pop 0 } if 10 mul sqrt "
                      "1 exch sub dup dup }",
                      0.003},
        CorpusProgram{"RadialDistance", 2, 1,
                      "{ 0.5 sub exch 0.5 sub dup mul exch dup mul add sqrt 2 sqrt mul }", 0.006},
        CorpusProgram{"Rings", 2, 1, "{ dup mul exch dup mul add sqrt 1440 mul sin 1 add 2 div }", 0.003},
        CorpusProgram{"SineChannels", 2, 3,
                      "{ 2 copy add 90 mul sin dup mul 3 1 roll 180 mul sin dup mul exch 180 mul sin dup mul "
                      "3 1 roll exch }",
                      0.0002},
        CorpusProgram{"TintToCmyk", 1, 4,
                      "{ 0 0 0 0 5 4 roll 0 index 3 -1 roll add 2 1 roll pop dup 1 gt { pop 1 } if 4 1 roll "
                      "dup 1 gt { pop 1 } if 4 1 roll dup 1 gt { pop 1 } if 4 1 roll dup 1 gt { pop 1 } if 4 1 roll }",
                      0.0001},
        CorpusProgram{"InvertToCmyk", 3, 4,
                      "{2 index 1.000000 cvr exch sub 4 1 roll 1 index 1.000000 cvr exch sub \n4 1 roll 1.000000 4 "
                      "1 \nroll 0 index 1.000000 cvr exch sub 4 1 \nroll 7 -1 roll 1.000000 cvr exch sub 7 1 roll 6 "
                      "-1 roll 1.000000 \ncvr exch sub 6 1 roll 5 -1 roll 1.000000 cvr exch sub 5 1 \nroll 4 -1 "
                      "roll 1.000000 cvr exch sub 4 1 roll pop pop pop }",
                      0.0001},
        CorpusProgram{"OklabToRgb", 3, 3,
                      "{ exch 0.4 sub exch 0.4 sub 2 index 2 index 2 index 0.2158037573 mul exch 0.3963377774 mul "
                      "add add dup dup mul mul 3 index 3 index 3 index -0.0638541728 mul exch -0.1055613458 mul add "
                      "add dup dup mul mul 4 index 4 index 4 index -1.2914855480 mul exch -0.0894841775 mul add add "
                      "dup dup mul mul 6 3 roll pop pop pop 2 index 2 index 2 index 0.2309699292 mul exch "
                      "-3.3077115913 mul add exch 4.0767416621 mul add 3 index 3 index 3 index -0.3413193965 mul "
                      "exch 2.6097574011 mul add exch -1.2684380046 mul add 4 index 4 index 4 index 1.7076147010 "
                      "mul exch -0.7034186147 mul add exch -0.0041960863 mul add 6 3 roll pop pop pop }",
                      0.002}));

TEST(CalculatorCorpusTest, AModuloOfFlooredRealsIsAWrongType) {
  // A checkerboard shading computes "floor ... 2 mod": floor keeps reals, and mod takes only
  // integers. The reference renderers refuse it as well.
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    const auto function =
        testing::CompileProgram(ctx, document, "{ 4 mul floor exch 4 mul floor add 2 mod }", 2, 1, "0 1");
    EXPECT_RUNTIME_ERROR(ctx, testing::EvaluateValues(ctx, function, {kFixedHalf, kFixedHalf}), kMalformed);
  });
}

}  // namespace
}  // namespace scryva
