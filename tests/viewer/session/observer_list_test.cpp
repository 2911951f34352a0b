// The short observer lists of page tables and documents: order, removal while being told, and
// a full list.

#include "viewer/session/observer_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_engine.h"

namespace scryva {
namespace {

struct Listener {
  int id = 0;
  std::vector<int>* told = nullptr;
  ObserverList<Listener, 3>* list = nullptr;
  bool leave_when_told = false;
  void Tell() {
    told->push_back(id);
    if (leave_when_told) list->Remove(*this);
  }
};

TEST(ObserverListTest, TellsInOrderAndLetsAnObserverLeaveWhileTold) {
  testing::TestEngine engine;
  std::vector<int> told;
  ObserverList<Listener, 3> list;
  Listener a{1, &told, &list, true};
  Listener b{2, &told, &list, false};
  Listener c{3, &told, &list, false};
  list.Add(engine.Context(), a);
  list.Add(engine.Context(), b);
  list.Add(engine.Context(), c);
  // Full: runtime code 1, the list unchanged.
  Listener d{4, &told, &list, false};
  const auto error = testing::CaptureError(engine.Context(), [&] { list.Add(engine.Context(), d); });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(kOutOfRange));
  // The first leaves while it is told; the others are still told this round.
  list.ForEach([](Listener& listener) { listener.Tell(); });
  EXPECT_EQ(told, (std::vector<int>{1, 2, 3}));
  told.clear();
  list.ForEach([](Listener& listener) { listener.Tell(); });
  EXPECT_EQ(told, (std::vector<int>{2, 3}));
  // Removing one not listed changes nothing; room again for another.
  list.Remove(a);
  list.Add(engine.Context(), d);
  told.clear();
  list.ForEach([](Listener& listener) { listener.Tell(); });
  EXPECT_EQ(told, (std::vector<int>{2, 3, 4}));
}

}  // namespace
}  // namespace scryva
