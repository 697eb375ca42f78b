#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <Orvane/Server/Management/V1/ServerInstanceRepository.hpp>
#include <Orvane/Server/Management/Wbem/Target.hpp>

namespace Orvane::Server::Management::Wbem {

// The server instances of one module of a simulated server: its default instance lists the module's
// `defaultInstanceProjectIds`, and exists unless the module says it has none. Every operation is one call to
// the world ("ServerInstanceRepository.<Operation>") that faults can hold or fail; Close is one too, told
// after the repository is marked closed.
//
// Thread rules: any thread. The target does not change after construction, the closed flag is atomic, and
// every call reaches the world under the world's lock.
class WbemServerInstanceRepository : public V1::ServerInstanceRepository {
 public:
  explicit WbemServerInstanceRepository(Target target) : target_(std::move(target)) {}

  bool GetDefaultInstance(V1::ServerInstance& found) override;
  // Keeps the order of the identifiers listed before; new ones follow.
  void UpdateInstance(const V1::ServerInstance& instance) override;

  bool IsClosed() const override { return closed_.load(); }
  void Close() override;

 private:
  template <typename Body>
  auto Run(const char* operation, std::vector<QN::UniString> arguments, Body body);

  Target target_;
  std::atomic<bool> closed_{false};
};

}  // namespace Orvane::Server::Management::Wbem
