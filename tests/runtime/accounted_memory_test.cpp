#include "runtime/accounted_memory.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/task.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

class AccountedMemoryTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

struct Member {
  explicit Member(std::vector<int>* log) : log_(log) {}
  ~Member() { log_->push_back(1); }
  std::vector<int>* log_;
};

// A constructor that throws after one member was built.
struct HalfBuilt {
  HalfBuilt(EngineContext& ctx, std::vector<int>* log) : member(log) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  Member member;
};

TEST_F(AccountedMemoryTest, ConstructorThatThrowsReleasesMembersThenTheBlock) {
  const uint64_t before = ctx().Accountant().BytesInUse();
  std::vector<int> log;
  auto error = testing::CaptureError(ctx(), [&] { NewAccounted<HalfBuilt>(ctx(), ctx(), &log); });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(kMalformed));
  EXPECT_EQ(log, std::vector<int>{1});
  EXPECT_EQ(ctx().Accountant().BytesInUse(), before);
  EXPECT_EQ(ctx().CurrentTask().OpenAllocationGuards(), 0);
}

TEST_F(AccountedMemoryTest, CommittedObjectIsKeptAndCountedUntilDeleted) {
  const uint64_t before = ctx().Accountant().BytesInUse();
  std::vector<int> log;
  Member* member = nullptr;
  EXPECT_NO_ENGINE_ERROR(ctx(), member = NewAccounted<Member>(ctx(), &log));
  EXPECT_EQ(ctx().Accountant().BytesInUse(), before + sizeof(Member));
  EXPECT_EQ(ctx().CurrentTask().OpenAllocationGuards(), 0);
  DeleteAccounted(ctx(), member);
  EXPECT_EQ(log, std::vector<int>{1});
  EXPECT_EQ(ctx().Accountant().BytesInUse(), before);
}

TEST_F(AccountedMemoryTest, ThirteenthOpenGuardIsRefused) {
  const size_t live_before = engine.heap.LiveBlocks();
  std::vector<std::unique_ptr<AllocationGuard>> open;
  auto error = testing::CaptureError(ctx(), [&] {
    for (int i = 0; i < AllocationGuard::kMaxAllocationGuards + 1; ++i) {
      void* block = AllocateOrThrow(ctx(), 16);
      open.push_back(std::make_unique<AllocationGuard>(ctx(), block));
    }
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(kOutOfRange));
  EXPECT_EQ(open.size(), 12u);
  EXPECT_EQ(ctx().CurrentTask().OpenAllocationGuards(), 12);
  open.clear();  // uncommitted guards free their blocks
  EXPECT_EQ(ctx().CurrentTask().OpenAllocationGuards(), 0);
  EXPECT_EQ(engine.heap.LiveBlocks(), live_before);
}

TEST_F(AccountedMemoryTest, OutOfMemoryIsCodeZero) {
  engine.heap.FailAlways(true);
  EXPECT_RUNTIME_ERROR(ctx(), AllocateOrThrow(ctx(), 32), kOutOfMemory);
  EXPECT_RUNTIME_ERROR(ctx(), NewAccounted<int>(ctx(), 5), kOutOfMemory);
}

TEST_F(AccountedMemoryTest, PolymorphicObjectIsFreedThroughItsBase) {
  struct Base {
    virtual ~Base() = default;
    int64_t a = 0;
  };
  struct Other {
    virtual ~Other() = default;
    int64_t b = 0;
  };
  struct Derived : Other, Base {
    int64_t c[4] = {};
  };
  const uint64_t before = ctx().Accountant().BytesInUse();
  Base* object = nullptr;
  EXPECT_NO_ENGINE_ERROR(ctx(), object = NewAccounted<Derived>(ctx()));
  DeleteAccounted(ctx(), object);
  EXPECT_EQ(ctx().Accountant().BytesInUse(), before);
}

}  // namespace
}  // namespace scryva
