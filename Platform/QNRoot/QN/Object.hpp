#pragma once

#include <cstdint>

#include <QN/ClassInfo.hpp>

namespace QN {

class IChannel;
class OChannel;

// The base of classes that have a stored record and class information. The base's record is an empty
// versioned frame of the object's class information; a subclass overrides Write and Read with its fields,
// inside a frame of its own (QN::OutputFrame, QN::InputFrame).
//
// Thread rules: one thread at a time. A subclass may promise more.
class Object {
 public:
  // "QN::Object" 1.0.
  static const ClassInfo classInfo;

  Object() = default;
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;
  virtual ~Object();

  virtual const ClassInfo& GetClassInfo() const { return classInfo; }
  // Reads the record; 0 or a status.
  virtual int32_t Read(IChannel& channel);
  // Writes the record; 0 or the channel's status.
  virtual int32_t Write(OChannel& channel) const;
};

}  // namespace QN
