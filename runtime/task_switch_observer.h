#pragma once
// Watching the switches between tasks: how long one task keeps the processor is what a
// responsive user interface depends on, and only the scheduler sees every switch.

namespace scryva {

class Task;

using TaskSwitchObserver = void (*)(void* data, const Task& from, const Task& to);

// Told of every switch of every scheduler in the process, before the stacks change; null
// (the default) for none. For measuring programs: the observer must not switch, throw or
// start tasks.
void SetTaskSwitchObserver(TaskSwitchObserver observer, void* data);

}  // namespace scryva
