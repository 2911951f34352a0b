#pragma once
// What the engine needs of the program that embeds it.

namespace scryva {

// The viewer's session implements it. The scheduler tells it when tasks wait to run (so that
// it keeps giving them time slices) and when none can run; the main task's drive loops ask it
// whether user input waits, so that they hand the processor back to the user interface.
class EngineClient {
 public:
  virtual ~EngineClient() = default;
  virtual void OnTasksPending() = 0;
  virtual void OnNoTaskRunnable() = 0;
  virtual bool IsInputPending() = 0;
};

}  // namespace scryva
