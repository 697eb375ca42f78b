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

  // The fields, on a channel or through a frame. Inlined where the frame is, as a small record's body would be:
  // a frame whose address a call sees keeps its next byte in memory.
  template <typename Out>
  [[gnu::always_inline]] int32_t WriteFields(Out& out) const {
    int32_t status;
    if ((status = out.WriteValues(id, flag, time)) != 0) return status;
    if ((status = name.Write(out)) != 0) return status;
    return out.Write(value);
  }
  template <typename In>
  [[gnu::always_inline]] int32_t ReadFields(In& in) {
    int32_t status;
    if ((status = in.ReadValues(id, flag, time)) != 0) return status;
    if ((status = name.Read(in)) != 0) return status;
    return in.Read(value);
  }
  int32_t Write(QN::OChannel& channel, bool framed) const {
    return framed ? WriteFramed(channel) : WriteUnframed(channel);
  }
  int32_t Read(QN::IChannel& channel, bool framed) { return framed ? ReadFramed(channel) : ReadUnframed(channel); }
  // Each way is a function of its own, as a record's writer and reader are in the library; a framed record's
  // fields go through its frame, as the messages' records do.
  [[gnu::noinline]] int32_t WriteUnframed(QN::OChannel& channel) const { return WriteFields(channel); }
  [[gnu::noinline]] int32_t WriteFramed(QN::OChannel& channel) const {
    QN::OutputFrame frame(channel, recordInfo, QN::FrameAccess::ThroughFrame);
    return frame.Finish(WriteFields(frame));
  }
  [[gnu::noinline]] int32_t ReadUnframed(QN::IChannel& channel) { return ReadFields(channel); }
  [[gnu::noinline]] int32_t ReadFramed(QN::IChannel& channel) {
    QN::InputFrame frame(channel, recordInfo, QN::FrameAccess::ThroughFrame);
    if (frame.GetStatus() != 0) return frame.GetStatus();
    return frame.Finish(ReadFields(frame));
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
