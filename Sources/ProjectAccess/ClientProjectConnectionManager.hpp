#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <OVCB/ProjectConnectionManager.hpp>
#include <QN/UniString.hpp>

#include "ProjectAccess/CachedProjectInfo.hpp"
#include "ProjectAccess/CachedProjectInfoObserver.hpp"

namespace OVC {

// The connection manager of one opened shared project, backed by the project's local cache: the host builds
// one on the project location when it opens or joins the project and keeps it while the project is open.
// It takes its cache descriptor from the project register (an existing cache's copy, or a new cache folder),
// gives the base the user's attributes from the descriptor's logon id, role and permissions, follows every
// write of another descriptor of the same cache folder in this process, changes the remembered password, and
// counts the transactions committed through it.
//
// A failure while the register makes or copies the descriptor leaves a working manager without a descriptor,
// which then follows no broadcast (a connection's check asks the register again while the manager has no
// session id).
//
// Thread rules: user-interface thread only. The broadcast arrives on the thread that wrote the descriptor,
// which is this one.
class ClientProjectConnectionManager : public OVCB::ProjectConnectionManager, public CachedProjectInfoObserver {
 public:
  // `primary` false makes a secondary manager (no signal client).
  ClientProjectConnectionManager(const IO::Location& projectLocation, bool primary);
  ~ClientProjectConnectionManager() override;

  // A written descriptor of the same cache folder (not the manager's own) becomes the manager's descriptor.
  void ContentWrittenToDisc(const CachedProjectInfo* descriptor) override;
  // With a descriptor of the library's kind: stores the password in the client settings, gives the base the
  // project location with the new password, then, when the process-wide server connection manager works with
  // this project's server and login, makes it take the password and reconnect both repositories. A manager
  // pointed at another server or user (another project's) is left alone: the password was given for this
  // project's server only. Nothing without such a descriptor.
  void ChangePassword(const QN::UniString& newPassword);
  // Writes the descriptor (forced); the location is not used.
  void RewriteCacheInfo(const IO::Location& location);

  uint32_t GetTransactionCounter() const { return transactionCounter_; }
  void SetTransactionCounter(uint32_t counter) { transactionCounter_ = counter; }
  // One more committed transaction; the counter wraps at 2^32.
  void TransactionComitted() override { ++transactionCounter_; }

 private:
  CachedProjectInfo* GetOwnDescriptor();

  uint32_t transactionCounter_ = 0;
};

}  // namespace OVC
