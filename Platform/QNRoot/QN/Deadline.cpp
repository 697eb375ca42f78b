/*
 * Turns a stored clock time into milliseconds left, negative once overdue.
 */
#include <QN/Deadline.hpp>

#include <QN/Clock.hpp>

namespace QN {

int64_t Deadline::RemainingMs() const { return *clockMs_ - Clock::SteadyMillis(); }

}  // namespace QN
