/*
 * Keeps a lock-guarded table from action id to descriptor and creates actions through it. The
 * registry is reached through a heap-allocated reference whose address is published once in an
 * atomic pointer; a release empties that reference and MakeInstance can refill it, while the
 * address stays the same. Creating an action looks up its factory under the table's lock and calls
 * it afterwards; the deserializing variant then lets the new action read its own data.
 */
#include "Messaging/MailActionRegistry.hpp"

#include <QN/SingletonLock.hpp>
#include <QN/Synchronized.hpp>

#include "Messaging/MailActionDescriptor.hpp"

namespace OVC {

namespace {

// The library's reference to the registry. The holder itself is never freed, so a late GetInstance (after
// ReleaseInstance at exit) finds an empty reference instead of freed memory.
std::atomic<MailActionRegistry::Reference*> holder{nullptr};

}  // namespace

const MailActionRegistry::Reference& MailActionRegistry::GetInstance() {
  MailActionRegistry::Reference* current = holder.load(std::memory_order_acquire);
  if (current != nullptr) return *current;
  QN::SingletonLock hold;
  // Two threads can both see null above; without this second look under the lock, the later one
  // would replace the holder whose reference the first has already handed out.
  current = holder.load(std::memory_order_acquire);
  if (current != nullptr) return *current;
  current = new Reference(new MailActionRegistry());
  holder.store(current, std::memory_order_release);
  return *current;
}

void MailActionRegistry::MakeInstance() {
  // GetInstance may take the singleton lock itself, so it runs before this function takes it. The
  // reference is null below only after a release.
  const Reference& current = GetInstance();
  QN::SingletonLock hold;
  if (current.IsNull()) *holder.load(std::memory_order_acquire) = Reference(new MailActionRegistry());
}

MailActionRegistry& MailActionRegistry::GetRegistry() { return *GetInstance(); }

void MailActionRegistry::ReleaseInstance() {
  QN::SingletonLock hold;
  if (Reference* current = holder.load(std::memory_order_acquire)) current->Clear();
}

void MailActionRegistry::RegisterAction(MailActionDescriptor* descriptor) {
  QN::UniString id = descriptor->GetId();
  QN::Synchronized hold(lock_);
  if (!table_.ContainsKey(id)) table_.Put(id, descriptor);
}

void MailActionRegistry::RevokeAction(MailActionDescriptor* descriptor) {
  QN::UniString id = descriptor->GetId();
  QN::Synchronized hold(lock_);
  MailActionDescriptor** stored = table_.GetPtr(id);
  if (stored != nullptr && *stored == descriptor) table_.Delete(id);
}

MailActionDescriptor* MailActionRegistry::GetActionDescriptor(const QN::UniString& id) {
  QN::Synchronized hold(lock_);
  MailActionDescriptor* const* stored = table_.GetPtr(id);
  return stored != nullptr ? *stored : nullptr;
}

MailActionRef MailActionRegistry::CreateAction(const QN::UniString& id) {
  MailActionDescriptor::Factory factory = nullptr;
  {
    QN::Synchronized hold(lock_);
    MailActionDescriptor* const* stored = table_.GetPtr(id);
    if (stored == nullptr) return MailActionRef();
    // Copied while the lock is held: a descriptor's destructor needs the same lock to revoke its
    // entry, so the descriptor found here cannot be gone yet.
    factory = (*stored)->GetFactory();
  }
  return factory();
}

MailActionRef CreateMailAction(const QN::UniString& id) { return MailActionRegistry::GetRegistry().CreateAction(id); }

MailActionRef CreateAndDeserializeMailAction(const QN::UniString& id, QN::IChannelX& channel) {
  MailActionRef action = CreateMailAction(id);
  action->Deserialize(channel);  // an empty reference throws "Null reference." before anything is read
  return action;
}

}  // namespace OVC
