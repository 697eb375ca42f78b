// The small record every channel benchmark encodes: an id, a flag, a time, a short name and a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QN/ClassInfo.hpp>
#include <QN/IChannel.hpp>
#include <QN/IChannelX.hpp>
#include <QN/InputFrame.hpp>
#include <QN/OChannel.hpp>
#include <QN/OChannelX.hpp>
#include <QN/OutputFrame.hpp>
#include <QN/UniString.hpp>

namespace bench {

inline const QN::ClassInfo recordInfo("BenchRecord", QN::ClassVersion(1, 0));

struct Record {
  int32_t id = 0;
  bool flag = false;
  int64_t time = 0;
  QN::UniString name;
  double value = 0;

  int32_t WriteFields(QN::OChannel& channel) const {
    int32_t status;
    if ((status = channel.WriteValues(id, flag, time)) != 0) return status;
    if ((status = name.Write(channel)) != 0) return status;
    return channel.Write(value);
  }
  int32_t ReadFields(QN::IChannel& channel) {
    int32_t status;
    if ((status = channel.ReadValues(id, flag, time)) != 0) return status;
    if ((status = name.Read(channel)) != 0) return status;
    return channel.Read(value);
  }
  int32_t Write(QN::OChannel& channel, bool framed) const {
    if (!framed) return WriteFields(channel);
    QN::OutputFrame frame(channel, recordInfo);
    return frame.Finish(WriteFields(channel));
  }
  int32_t Read(QN::IChannel& channel, bool framed) {
    if (!framed) return ReadFields(channel);
    QN::InputFrame frame(channel, recordInfo);
    if (frame.GetStatus() != 0) return frame.GetStatus();
    return frame.Finish(ReadFields(channel));
  }
  void Serialize(QN::OChannelX& channel) const {
    channel.Write(id);
    channel.Write(flag);
    channel.Write(time);
    channel.Write(value);
  }
  void Deserialize(QN::IChannelX& channel) {
    id = channel.ReadInt();
    flag = channel.ReadBool();
    time = channel.Read<int64_t>();
    value = channel.Read<double>();
  }
};

inline Record Sample(int i) { return Record{i, (i & 1) != 0, 1'700'000'000LL + i, "anna", i * 0.5}; }

// The bytes of `count` records, numbered from 0.
std::vector<std::byte> EncodeRecords(int count, bool framed);

}  // namespace bench
