#pragma once

#include <QN/Executor.hpp>

namespace OVC {

// The process-wide low-priority executor of the user-interface message loop (OVCB::LowMessageLoopExecutor):
// its tasks run on the user-interface thread after the loop's normal tasks, and it refuses tasks while the
// loop cannot run them. Built on the first call and destroyed at unload, before the load-time objects; every
// call returns the same object.
//
// Thread rules: user-interface thread only. The executor itself takes tasks from any thread.
QN::Executor& GetMessageLoopExecutor();

}  // namespace OVC
