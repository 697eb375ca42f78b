#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include <IO/Location.hpp>
#include <QN/Array.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Configuration {

// The key-value view of a server configuration file. It reads a file; it never writes one (the
// configuration agent patches the file's text itself).
//
// Key mapping: every attribute of every element is one key, made of the names of the elements from the
// root down to the attribute's element, then the attribute's name, joined with '.':
//
//   <OrvaneServer><Services><ModelService port="5678"/></Services></OrvaneServer>
//
// gives the key "OrvaneServer.Services.ModelService.port" with the value "5678". Keys are listed element by
// element in document order, the attributes of one element by name; when two elements give the same key
// (sibling elements of one name, or names joined as they are: `<Model.Service port="1"/>` and
// `<Model><Service port="2"/></Model>` both give "...Model.Service.port"), the first one in document order
// holds the key and later ones are not listed. Element text is not part of any key. Elements are read at
// any depth the parser takes (the walk does not recurse). Loading takes time in proportion to the total
// length of the keys; looking a key up or setting it, to the length of that key (not to the number of keys).
//
// Thread rules: one thread at a time.
class XMLConfiguration {
 public:
  XMLConfiguration() = default;

  // Reads the file and replaces every key with its keys. Throws QN::IOException when the file cannot be
  // read and QN::DataIntegrityException when it is not well-formed XML; the keys are then empty, but the
  // location is kept.
  void Load(const IO::Location& location);
  const IO::Location& GetLocation() const { return location_; }

  bool HasKey(const QN::UniString& key) const;
  // REQUIRES: HasKey(key); otherwise throws QN::IllegalReferenceException.
  QN::UniString GetValue(const QN::UniString& key) const;
  // The value read as a path text (an illegal location when it is not one).
  // REQUIRES: HasKey(key); otherwise throws QN::IllegalReferenceException.
  IO::Location GetLocationValue(const QN::UniString& key) const;
  // Replaces the value of a key, or adds the key at the end.
  void SetValue(const QN::UniString& key, const QN::UniString& value);
  // Every key, in document order.
  void GetKeys(QN::Array<QN::UniString>& keys) const;

 private:
  // Adds the key at the end, unless it is listed already: the first value of a key holds.
  void AddUnlisted(QN::UniString key, QN::UniString value);
  const QN::UniString* Find(const QN::UniString& key) const;

  IO::Location location_;
  std::vector<std::pair<QN::UniString, QN::UniString>> entries_;  // in document order
  std::unordered_map<QN::UniString, size_t> positions_;           // key -> its index in entries_
};

}  // namespace Orvane::Configuration
