#pragma once

#include <QN/RunnableTask.hpp>

namespace OVC {

// Hands `task` to the user-interface thread at low priority, to run after the thread's ordinary work; while
// the message loop cannot run tasks the task is dropped without notice. Worker results that are only worth
// showing while the interface runs travel this way. Thread-safe; never runs the task inline.
void PostToMessageLoop(const QN::RunnableTask& task);

}  // namespace OVC
