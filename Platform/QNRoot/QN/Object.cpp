/*
 * Stores a record without fields: the frame carries the class information of the object's actual
 * class, and is closed as soon as it is opened.
 */
#include <QN/Object.hpp>

#include <QN/InputFrame.hpp>
#include <QN/OutputFrame.hpp>

namespace QN {

const ClassInfo Object::classInfo("QN::Object", ClassVersion(1, 0));

Object::~Object() = default;

int32_t Object::Read(IChannel& channel) {
  InputFrame frame(channel, GetClassInfo());
  return frame.Finish(frame.GetStatus());
}

int32_t Object::Write(OChannel& channel) const {
  OutputFrame frame(channel, GetClassInfo());
  return frame.Close();
}

}  // namespace QN
