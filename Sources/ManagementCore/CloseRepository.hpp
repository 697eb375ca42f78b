#pragma once

#include <OVCB/LogException.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/Ref.hpp>

namespace Orvane::Server::ManagementTool::Core {

// Closes `repository` unless it is empty or closed already. A failure while closing (the server is gone) is
// logged and dropped, `failed` standing for a failure outside the base library's family: the repository is
// let go either way, and whoever closes it may be a destructor or a clean-up that must run to its end.
// Thread rules: any thread (the repository itself is used by one thread at a time).
template <typename Repository>
void CloseRepository(const QN::CountedPtr<Repository>& repository, const QN::LogLine& failed) noexcept {
  if (repository.IsNull()) return;
  try {
    if (!repository->IsClosed()) repository->Close();
  } catch (const QN::QNException& e) {
    OVCB::LogException(e);
  } catch (...) {
    QN::logger.Write(failed);
  }
}

}  // namespace Orvane::Server::ManagementTool::Core
