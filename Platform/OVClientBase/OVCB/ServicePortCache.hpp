#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace OVCB {

// The process-wide cache of a server's service ports, keyed by (host, model port, service type). The
// server is asked through its model port; a port of 0 means that none was found. A thread cancelled while
// it waits for the server gets QN::InterruptedException instead. Its state lives in the simulated world's
// client machine.
//
// Thread rules: any thread.
class ServicePortCache {
 public:
  enum ServiceType : int32_t { ManagementService = 0, MessagingService = 1, DiscoveryService = 2 };

  static ServicePortCache& GetInstance();

  // The cached port; when none is cached and `askServer`, asks the server (and caches a port found).
  uint16_t GetServicePort(const QN::UniString& host, uint16_t modelPort, const QN::UniString& user,
                          const QN::UniString& password, int32_t serviceType, bool askServer = true);
  // The cached port, or the server's answer when nothing (or 0) is cached.
  uint16_t GetServicePortRefreshCacheIfUnsucceded(const QN::UniString& host, uint16_t modelPort,
                                                  const QN::UniString& user, const QN::UniString& password,
                                                  int32_t serviceType);

 private:
  ServicePortCache() = default;
  uint16_t AskServer(const QN::UniString& host, uint16_t modelPort, const QN::UniString& user,
                     const QN::UniString& password, int32_t serviceType);
};

}  // namespace OVCB
