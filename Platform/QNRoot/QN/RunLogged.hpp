#pragma once

#include <functional>

#include <QN/Log.hpp>

namespace QN::detail {

// Whether RunLogged writes a QN::InterruptedException to the log: a cancelled worker's task ends that way
// as planned, so the threads and executors keep quiet about it.
enum class Interruption { Quiet, Logged };

// Runs `run` and writes an exception it ends with to the log as `failed`, whose placeholder takes the
// exception's message (a generic text for a type that is not a std::exception), instead of passing it on:
// one failing task, whatever it throws, must not end the thread or loop that runs the next ones.
void RunLogged(const LogLine& failed, const std::function<void()>& run, Interruption interruption);

}  // namespace QN::detail
