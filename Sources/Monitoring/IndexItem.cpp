/*
 * Compares by object identity, so a copy answers 0, and streams just the position.
 */
#include "Monitoring/IndexItem.hpp"

int IndexItem::Compare(const IndexItem* other) const { return other == this ? 1 : 0; }

int32_t IndexItem::Write(QN::OChannel& channel) const { return channel.Write(position_); }

int32_t IndexItem::Read(QN::IChannel& channel) { return channel.Read(position_); }
