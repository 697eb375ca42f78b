#pragma once

#include <xercesc/framework/XMLFormatter.hpp>

#include <QN/OBinaryChannel.hpp>

namespace QNXML {

// Lets a Xerces-C serialiser write its output into one of our byte channels (a file, a memory block).
// A failure of the channel (QN::IOException) passes out of the serialiser to the caller.
//
// REQUIRES: the channel outlives the target.
// Thread rules: one thread at a time.
class OChannelXMLFormatTarget : public xercesc::XMLFormatTarget {
 public:
  explicit OChannelXMLFormatTarget(QN::OBinaryChannel& channel) : channel_(channel) {}

  void writeChars(const XMLByte* const bytes, const XMLSize_t count, xercesc::XMLFormatter* const formatter) override;
  void flush() override;

 private:
  QN::OBinaryChannel& channel_;
};

}  // namespace QNXML
