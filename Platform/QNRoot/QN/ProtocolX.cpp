/*
 * Keeps one constant protocol per byte order and hands out references to them, so the writer and
 * reader getters of a pair agree.
 */
#include <QN/ProtocolX.hpp>

namespace QN {

namespace {
constexpr ProtocolX kLittleEndian(ByteOrder::LittleEndian);
constexpr ProtocolX kBigEndian(ByteOrder::BigEndian);
}  // namespace

const ProtocolX& GetBinOProtocolX() { return kLittleEndian; }
const ProtocolX& GetBinIProtocolX() { return kLittleEndian; }
const ProtocolX& GetNetworkByteOrderOProtocolX() { return kBigEndian; }
const ProtocolX& GetNetworkByteOrderIProtocolX() { return kBigEndian; }

}  // namespace QN
