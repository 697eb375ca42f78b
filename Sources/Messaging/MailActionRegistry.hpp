#pragma once

#include <atomic>

#include <QN/HashTable.hpp>
#include <QN/Lock.hpp>
#include <QN/Ref.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

#include "Messaging/MailAction.hpp"

namespace OVC {

class MailActionDescriptor;

// The process-wide table of message action kinds: id -> the descriptor registered under it. It does not own
// the descriptors. Made on first use under QN::SingletonLock, in practice while the library loads (the
// built-in "Dummy" descriptor is built then); the library's own reference is dropped at process exit, and
// the registry goes when the last descriptor that still holds a reference goes.
//
// Thread rules: any thread. The message client reads messages on its worker while the host registers and
// revokes kinds on its own thread; the lock is held only for a lookup or a change of the table, never while
// a factory or an action runs.
class MailActionRegistry {
 public:
  // Registry references cross threads (descriptors of any thread hold one): counted atomically.
  using Reference = QN::CountedPtr<MailActionRegistry>;

  // The library's reference, making the registry on first use. Empty once ReleaseInstance ran.
  static const Reference& GetInstance();
  // Makes the registry unless the library holds one, also after ReleaseInstance (the library loaded again).
  static void MakeInstance();
  // The registry. Throws QN::NullReferenceException "Null reference." once ReleaseInstance ran.
  static MailActionRegistry& GetRegistry();
  // Drops the library's reference (at unload, the exit-list entry "message-action registry").
  static void ReleaseInstance();

  MailActionRegistry(const MailActionRegistry&) = delete;
  MailActionRegistry& operator=(const MailActionRegistry&) = delete;

  // Adds the descriptor under its id unless the id is taken; the first descriptor of an id stays.
  void RegisterAction(MailActionDescriptor* descriptor) QN_EXCLUDES(lock_);
  // Removes the descriptor's entry when the entry is this descriptor's; another descriptor registered
  // under the same id stays.
  void RevokeAction(MailActionDescriptor* descriptor) QN_EXCLUDES(lock_);
  // The descriptor registered under `id`, or null. REQUIRES: the caller knows the descriptor stays alive
  // while it uses the pointer (CreateAction does not need to).
  MailActionDescriptor* GetActionDescriptor(const QN::UniString& id) QN_EXCLUDES(lock_);
  // A new empty action of kind `id` from its registered factory, or an empty reference when no descriptor
  // is registered under it. The factory runs outside the lock.
  MailActionRef CreateAction(const QN::UniString& id) QN_EXCLUDES(lock_);

 private:
  friend class QN::Ref<MailActionRegistry, QN::AtomicCounter>;
  MailActionRegistry() = default;
  ~MailActionRegistry() = default;

  QN::Lock lock_;
  QN::HashTable<QN::UniString, MailActionDescriptor*> table_ QN_GUARDED_BY(lock_);
};

// A new empty action of kind `id`, or an empty reference when no descriptor is registered under it.
// Throws QN::NullReferenceException "Null reference." once the registry was released.
MailActionRef CreateMailAction(const QN::UniString& id);

// A new action of kind `id` that has read its data from `channel` (Deserialize). Throws
// QN::NullReferenceException "Null reference." when no descriptor is registered under `id` (nothing is read
// then) or the factory made nothing; the action's own exceptions pass on.
MailActionRef CreateAndDeserializeMailAction(const QN::UniString& id, QN::IChannelX& channel);

}  // namespace OVC
