#pragma once

#include <QN/RunnableTask.hpp>

namespace OVC {

// Hands `task` to the user-interface thread at low priority, to run after the thread's ordinary work; while
// the message loop cannot run tasks the task is dropped without notice. Worker results that are only worth
// showing while the interface runs travel this way. Thread-safe; never runs the task inline.
void PostToMessageLoop(const QN::RunnableTask& task);

// The same, telling whether the loop took the task: false when it could not take tasks at that moment, so
// that a caller whose result must arrive can offer it again later. Thread-safe; never runs the task inline.
bool TryPostToMessageLoop(const QN::RunnableTask& task);

}  // namespace OVC
