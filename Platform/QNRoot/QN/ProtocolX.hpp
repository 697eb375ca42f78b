#pragma once

#include <QN/ByteOrder.hpp>

namespace QN {

// How a throwing channel (QN::OChannelX, QN::IChannelX) lays out numbers: today only their byte order. The
// writer and the reader of one stream must use protocols of the same order.
//
// Thread rules: immutable (the shared instances below too).
class ProtocolX {
 public:
  explicit constexpr ProtocolX(ByteOrder order) : order_(order) {}
  constexpr ByteOrder GetByteOrder() const { return order_; }

 private:
  ByteOrder order_;
};

// The binary protocol of files: little-endian, whatever the machine.
const ProtocolX& GetBinOProtocolX();
const ProtocolX& GetBinIProtocolX();
// Network byte order (big-endian), for data that travels inside messages.
const ProtocolX& GetNetworkByteOrderOProtocolX();
const ProtocolX& GetNetworkByteOrderIProtocolX();

}  // namespace QN
