#pragma once

#include <Orvane/Server/Management/V1/ServerInstance.hpp>

namespace Orvane::Server::Management::V1 {

// The server instances of one server module. GetDefaultInstance returns false when the module has no default
// instance; UpdateInstance replaces the default instance's project set and throws
// ProjectRepositoryObjectNotFoundException when there is none. Every operation throws ProjectRepositoryException
// when the repository is closed or the server cannot be reached.
//
// Thread rules: any thread.
class ServerInstanceRepository {
 public:
  virtual ~ServerInstanceRepository() = default;

  virtual bool GetDefaultInstance(ServerInstance& found) = 0;
  virtual void UpdateInstance(const ServerInstance& instance) = 0;

  virtual bool IsClosed() const = 0;
  virtual void Close() = 0;
};

}  // namespace Orvane::Server::Management::V1
