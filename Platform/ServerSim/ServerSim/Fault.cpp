/*
 * Builds a fault through chained setters, then decides call by call whether it applies. Matches
 * only compares names, while Meet advances the counter, so Meet must run once per matching call.
 * IsSpent reads that counter without changing it.
 */
#include <ServerSim/Fault.hpp>

#include <utility>

#include <IO/Socket/HostName.hpp>

namespace ServerSim {

Fault::Fault(QN::UniString server, std::string operation)
    : server_(std::move(server)), operation_(std::move(operation)) {}

Fault Fault::On(const QN::UniString& server, std::string operation) { return Fault(server, std::move(operation)); }

Fault& Fault::OnCall(uint32_t call) {
  firstCall_ = call == 0 ? 1 : call;
  return *this;
}

Fault& Fault::Times(uint32_t count) {
  // Zero is raised to 1 because a stored 0 means no limit.
  count_ = count == 0 ? 1 : count;
  return *this;
}

Fault& Fault::Always() {
  count_ = 0;
  return *this;
}

Fault& Fault::Fail(FailureKind kind, int32_t code) {
  failure_ = Failure{kind, code};
  return *this;
}

Fault& Fault::Hold(std::shared_ptr<Gate> gate) {
  gate_ = std::move(gate);
  if (gate_) gate_->NameAfter(server_.ToUtf8() + " " + operation_);
  return *this;
}

Fault& Fault::Delay(int32_t ms) {
  delayMs_ = ms < 0 ? 0 : ms;
  return *this;
}

bool Fault::Matches(const QN::UniString& server, const std::string& operation) const {
  if (server_ != QN::UniString("*") && !IO::Socket::IsSameHostName(server_, server)) return false;
  if (operation_ == "*") return true;
  if (!operation_.empty() && operation_.back() == '*') {
    // For "UserRepository.*" this compares the first 15 characters, dot included.
    return operation.compare(0, operation_.size() - 1, operation_, 0, operation_.size() - 1) == 0;
  }
  return operation_ == operation;
}

bool Fault::Meet() {
  ++seen_;
  if (seen_ < firstCall_) return false;
  // With OnCall(2).Times(3), calls 2, 3 and 4 are met and call 5 is past the end.
  return count_ == 0 || seen_ < firstCall_ + count_;
}

// In the same example this turns true once seen_ reaches 2 + 3 - 1 = 4.
bool Fault::IsSpent() const { return count_ != 0 && seen_ >= firstCall_ + count_ - 1; }

}  // namespace ServerSim
