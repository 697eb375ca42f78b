/*
 * Adapts a byte channel to the pull interface of a Xerces parser: the parser asks the source for a
 * stream, then reads the channel through it in blocks until a read gives 0.
 */
#include <QNXML/IBinaryChannelInputSource.hpp>

#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <QNXML/XercesPlatform.hpp>

namespace QNXML {
namespace {

class ChannelStream : public xercesc::BinInputStream {
 public:
  explicit ChannelStream(QN::IBinaryChannel& channel) : channel_(channel) {}

  XMLFilePos curPos() const override { return position_; }
  XMLSize_t readBytes(XMLByte* const buffer, const XMLSize_t size) override {
    size_t read = channel_.Read(buffer, size);
    position_ += read;
    return read;
  }
  const XMLCh* getContentType() const override { return nullptr; }

 private:
  QN::IBinaryChannel& channel_;
  XMLFilePos position_ = 0;
};

}  // namespace

// Xerces must be initialised first, because that sets fgMemoryManager.
IBinaryChannelInputSource::IBinaryChannelInputSource(QN::IBinaryChannel& channel)
    : xercesc::InputSource((InitializeXerces(), xercesc::XMLPlatformUtils::fgMemoryManager)), channel_(channel) {}

// The caller owns the stream, whose position starts at 0 wherever the channel stands.
xercesc::BinInputStream* IBinaryChannelInputSource::makeStream() const {
  return new (getMemoryManager()) ChannelStream(channel_);
}

}  // namespace QNXML
