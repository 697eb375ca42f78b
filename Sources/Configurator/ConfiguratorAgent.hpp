#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <Orvane/Configuration/XMLConfiguration.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Configurator::Core {

// Reads and patches one configuration file of the locally installed server while other processes may use
// it. Two configurations are loaded from the file: the working one, which the setters change, and the
// pristine one, kept as loaded; a save writes the keys whose values differ between them, and every key a
// setter set, into the file's text as it is then (ConfigFilePatcher), so the file keeps its layout, its
// comments and what other processes saved meanwhile. A key set back to its loaded value is written too: another
// process may have changed it since. Keys the file lacks are never written.
//
// Loading (ParseConfigFile) and saving back (PurgeConfiguration) hold the file's inter-process lock
// (GetSemaphoreName), waited for at most 10 s of clock time; when the wait expires the operation fails with
// ConfiguratorAgentException and touches nothing. The lock is released by the system if its holder dies.
//
// Every failure is a ConfiguratorAgentException, except QN::IllegalArgumentException for a bad target of
// SaveConfiguration and QN::OutOfMemoryException.
//
// Thread rules: one thread at a time. One agent serves one file: ParseConfigFile, reads and writes, then
// SaveConfiguration or PurgeConfiguration.
class ConfiguratorAgent {
 public:
  // The longest wait for a file's inter-process lock, in clock milliseconds.
  static constexpr int32_t kLockWaitMs = 10000;

  ConfiguratorAgent() = default;
  ConfiguratorAgent(const ConfiguratorAgent&) = delete;
  ConfiguratorAgent& operator=(const ConfiguratorAgent&) = delete;

  // Loads both configurations. "Couldn't find configuration file." when nothing is at the location.
  void ParseConfigFile(const IO::Location& location);

  // Read and change the working configuration. A key it lacks fails with "The expected key is not present
  // in the configuration.".
  QN::UniString GetValueForKey(const QN::UniString& key) const;
  IO::Location GetLocationForKey(const QN::UniString& key) const;
  void SetValueForkey(const QN::UniString& key, const QN::UniString& value);
  // Stores the location's path text.
  void SetLocationForKey(const QN::UniString& key, const IO::Location& location);

  // Writes the loaded file with the changes to `target`, without the lock; another target than the loaded
  // file gets a copy even without changes. The target is replaced as a whole (keeping its permission bits,
  // and its owner and group where allowed; a symbolic link stays a link and its file is replaced), so a
  // failed save leaves it as it was. "Failed to save configuration file." with the cause (a changed value
  // with a character XML cannot hold fails so, its cause naming the key).
  // REQUIRES: target legal and not empty; otherwise QN::IllegalArgumentException.
  void SaveConfiguration(const IO::Location& target);
  // Writes the changes back to the loaded file under its lock (nothing when nothing changed).
  void PurgeConfiguration();

  // The name of the inter-process lock of a file or folder: the hash (QN::UniString::GenerateHashValue) of
  // the location's local names joined without separator, printed with "%lu_lck". The same in every process;
  // the client settings file names its folder's lock by the same rule.
  static QN::UniString GetSemaphoreName(const IO::Location& location);

 private:
  void SaveConfigurationImpl(const IO::Location& target);
  // Throws "The expected key is not present in the configuration." when the working configuration lacks it.
  void RequireKey(const QN::UniString& key) const;

  Orvane::Configuration::XMLConfiguration working_;
  Orvane::Configuration::XMLConfiguration pristine_;
  // The keys a setter set since the file was loaded.
  QN::HashSet<QN::UniString> setKeys_;
};

}  // namespace Orvane::Server::Configurator::Core
