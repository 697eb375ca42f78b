#pragma once

#include <cstdint>

#include <QN/IChannel.hpp>
#include <QN/OChannel.hpp>

// An entry of a log index: the position (0-based line number) of the line it came from. Plain entries have
// no order of their own; StringIndexItem adds a value that orders them.
//
// Thread rules: one thread at a time (a value type).
class IndexItem {
 public:
  IndexItem() = default;
  explicit IndexItem(uint32_t position) : position_(position) {}
  IndexItem(const IndexItem&) = default;
  IndexItem& operator=(const IndexItem&) = default;
  virtual ~IndexItem() = default;

  // Negative, zero or positive as this entry sorts before, with or after `other`. A plain entry answers 1
  // for itself and 0 for any other entry.
  virtual int Compare(const IndexItem* other) const;
  // The position as a u32; 0 or the channel's status.
  virtual int32_t Write(QN::OChannel& channel) const;
  virtual int32_t Read(QN::IChannel& channel);
  virtual uint32_t GetPosition() const { return position_; }

 private:
  uint32_t position_ = 0;
};
