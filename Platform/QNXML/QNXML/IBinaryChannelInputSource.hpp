#pragma once

#include <xercesc/sax/InputSource.hpp>

#include <QN/IBinaryChannel.hpp>

namespace QNXML {

// Lets a Xerces-C parser read a document from one of our byte channels (a file, a memory block).
// A failure of the channel (QN::IOException) passes out of the parse to the caller.
//
// REQUIRES: the channel outlives the source and every stream the parser makes from it. The parser reads the
// channel once; a second parse of the same source reads on where the first stopped.
// Thread rules: one thread at a time.
class IBinaryChannelInputSource : public xercesc::InputSource {
 public:
  explicit IBinaryChannelInputSource(QN::IBinaryChannel& channel);

  xercesc::BinInputStream* makeStream() const override;

 private:
  QN::IBinaryChannel& channel_;
};

}  // namespace QNXML
