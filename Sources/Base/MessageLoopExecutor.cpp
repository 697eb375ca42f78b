/*
 * Hands out one file-local executor holder; constinit makes the compiler reject any dynamic
 * initialization of it.
 */
#include "Base/MessageLoopExecutor.hpp"

#include <OVCB/LowMessageLoopExecutor.hpp>

#include "Base/FirstUseObject.hpp"

namespace OVC {

namespace {

constinit Inner::FirstUseObject<OVCB::LowMessageLoopExecutor> executor("message-loop executor");

}  // namespace

QN::Executor& GetMessageLoopExecutor() { return executor.Get(); }

}  // namespace OVC
