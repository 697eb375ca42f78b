/*
 * Loads a configuration file under a lock shared between processes, hands out and changes its
 * values in memory, and turns the edits into a patch of the file's text. Parsing fills two copies
 * and empties the record of set keys; the setters change one copy and record the key. Both ways of
 * saving end in SaveConfigurationImpl, which compares the copies and passes the resulting change
 * list to ConfigFilePatcher. Parsing must come first, since a key missing from the working copy is
 * refused.
 */
#include "Configurator/ConfiguratorAgent.hpp"

#include <IO/Errors.hpp>
#include <IO/FileSystem.hpp>
#include <QN/Array.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/String.hpp>

#include "Configurator/ConfigFilePatcher.hpp"
#include "Configurator/ConfiguratorAgentException.hpp"

namespace Orvane::Server::Configurator::Core {

namespace {

// Runs `action`, passing a ConfiguratorAgentException on and turning any other base-library exception into
// one with the same message and source position.
template <typename Action>
auto AsAgentFailure(Action action) {
  try {
    // The return type is deduced from the action, so the same wrapper serves getters that yield a
    // value and setters that yield nothing.
    return action();
  } catch (const ConfiguratorAgentException&) {
    throw;
  } catch (const QN::QNException& e) {
    throw ConfiguratorAgentException(e.GetMessage(), e.GetFile(), e.GetLine());
  }
}

// Takes the file's inter-process lock; released when `lock` is destroyed.
void Acquire(QN::NamedSemaphore& lock) {
  if (!lock.Acquire(ConfiguratorAgent::kLockWaitMs)) {
    QN_THROW(ConfiguratorAgentException, "Timed out waiting for the lock of the configuration file.");
  }
}

QN::String LockName(const IO::Location& file) { return QN::String(ConfiguratorAgent::GetSemaphoreName(file)); }

}  // namespace

void ConfiguratorAgent::ParseConfigFile(const IO::Location& location) {
  AsAgentFailure([&] {
    QN::NamedSemaphore lock(LockName(location));
    Acquire(lock);
    if (IO::fileSystem.GetType(location) == IO::Error::NotFound) {
      QN_THROW(ConfiguratorAgentException, "Couldn't find configuration file.");
    }
    working_.Load(location);
    pristine_ = working_;  // the file as loaded, read once
    // Keys recorded for an earlier load must not force writes into the file loaded now.
    setKeys_.Clear();
  });
}

QN::UniString ConfiguratorAgent::GetValueForKey(const QN::UniString& key) const {
  return AsAgentFailure([&] {
    RequireKey(key);
    return working_.GetValue(key);
  });
}

IO::Location ConfiguratorAgent::GetLocationForKey(const QN::UniString& key) const {
  return AsAgentFailure([&] {
    RequireKey(key);
    return working_.GetLocationValue(key);
  });
}

void ConfiguratorAgent::SetValueForkey(const QN::UniString& key, const QN::UniString& value) {
  AsAgentFailure([&] {
    RequireKey(key);
    working_.SetValue(key, value);
    setKeys_.Add(key);
  });
}

void ConfiguratorAgent::SetLocationForKey(const QN::UniString& key, const IO::Location& location) {
  AsAgentFailure([&] {
    RequireKey(key);
    QN::UniString path;
    location.ToPath(path);
    working_.SetValue(key, path);
    setKeys_.Add(key);
  });
}

void ConfiguratorAgent::SaveConfiguration(const IO::Location& target) {
  // Both target checks stay outside SaveConfigurationImpl, whose handler would turn the
  // IllegalArgumentException into a general save failure.
  if (!target.IsLegal()) {
    QN_THROW(QN::IllegalArgumentException, "Invalid config file location: location is not valid.");
  }
  if (target.IsEmpty()) QN_THROW(QN::IllegalArgumentException, "Invalid config file location: location is empty.");
  SaveConfigurationImpl(target);
}

void ConfiguratorAgent::PurgeConfiguration() {
  const IO::Location& file = working_.GetLocation();
  QN::NamedSemaphore lock(LockName(file));
  AsAgentFailure([&] { Acquire(lock); });
  // The lock object lives until this function returns, so it covers the whole reading, patching
  // and replacing of the file.
  SaveConfigurationImpl(file);
}

void ConfiguratorAgent::SaveConfigurationImpl(const IO::Location& target) {
  try {
    QN::Array<QN::UniString> keys;
    working_.GetKeys(keys);
    ConfigFilePatcher::Changes changes;
    for (const QN::UniString& key : keys) {
      if (!pristine_.HasKey(key)) continue;
      QN::UniString value = working_.GetValue(key);
      // If a key was loaded as 5, set to 7 and then set back to 5, the values are equal but the
      // key is recorded, so 5 is still written.
      if (setKeys_.Contains(key) || value != pristine_.GetValue(key)) {
        changes.Push(ConfigFilePatcher::Change{key, value});
      }
    }
    const IO::Location& source = working_.GetLocation();
    // An empty change list skips the patcher just when source and target are the same file; a
    // different target still needs its copy.
    if (!(target == source) || !changes.IsEmpty()) ConfigFilePatcher::PatchFile(source, target, changes);
  } catch (const QN::OutOfMemoryException&) {
    // Must stand ahead of the general handler, so that running out of memory reaches the caller as
    // itself.
    throw;
  } catch (const QN::QNException& e) {
    QN_THROW_CAUSED(ConfiguratorAgentException, "Failed to save configuration file.", e);
  }
}

void ConfiguratorAgent::RequireKey(const QN::UniString& key) const {
  if (!working_.HasKey(key)) {
    QN_THROW(ConfiguratorAgentException, "The expected key is not present in the configuration.");
  }
}

QN::UniString ConfiguratorAgent::GetSemaphoreName(const IO::Location& location) {
  QN::UniString joined;
  for (uint32_t i = 0; i < location.GetLocalLength(); ++i) joined += location.GetLocalName(i).GetText();
  return QN::UniString::Printf("%lu_lck", static_cast<unsigned long>(joined.GenerateHashValue()));
}

}  // namespace Orvane::Server::Configurator::Core
