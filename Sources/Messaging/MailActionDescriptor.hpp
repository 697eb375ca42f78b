#pragma once

#include "Messaging/MailAction.hpp"
#include "Messaging/MailActionRegistry.hpp"

namespace OVC {

// Registers one kind of message action: its id and the factory that makes an empty action of that kind.
// The host defines one per kind, typically as a static object of its module; the library defines "Dummy"
// (DummyAction).
//
// Construction registers the descriptor with the process-wide registry, unless a descriptor with the same
// id is registered already: the first one stays and this one is simply not registered. Destruction revokes
// the registration only when it is this descriptor's own, so a duplicate that goes away leaves the first
// one registered. The descriptor holds a reference to the registry, so the registry outlives the library's
// own reference to it while any descriptor exists.
//
// Thread rules: any thread. REQUIRES: nothing else destroys the descriptor while its constructor or
// destructor runs.
class MailActionDescriptor {
 public:
  // Makes a new, empty action of this kind. A plain function, so a lookup on another thread can call it
  // after the descriptor itself is gone.
  using Factory = MailActionRef (*)();

  // Throws QN::IllegalArgumentException (no message) when `factory` is null or `id` is empty; nothing is
  // registered then.
  MailActionDescriptor(Factory factory, QN::UniString id);
  ~MailActionDescriptor();
  MailActionDescriptor(const MailActionDescriptor&) = delete;
  MailActionDescriptor& operator=(const MailActionDescriptor&) = delete;

  // A new action from the factory.
  MailActionRef GetAction() const { return factory_(); }
  QN::UniString GetId() const { return id_; }
  Factory GetFactory() const { return factory_; }

 private:
  MailActionRegistry::Reference registry_;
  QN::UniString id_;
  Factory factory_;
};

}  // namespace OVC
