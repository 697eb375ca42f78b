#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QN/ByteWindow.hpp>
#include <QN/UniString.hpp>

namespace QN {

// The version of a stored record's layout: the major version changes when old readers cannot read the
// record any more, the minor version when fields are added at the end of the body.
class ClassVersion {
 public:
  constexpr ClassVersion(uint16_t major, uint16_t minor) : major_(major), minor_(minor) {}
  constexpr uint16_t GetMajor() const { return major_; }
  constexpr uint16_t GetMinor() const { return minor_; }
  constexpr bool operator==(const ClassVersion&) const = default;

 private:
  uint16_t major_;
  uint16_t minor_;
};

// The identity of a class's stored record: its class name and the version of its layout. Versioned frames
// (QN::OutputFrame, QN::InputFrame) carry both.
//
// Thread rules: immutable. Static instances are built when the library loads.
class ClassInfo {
 public:
  // REQUIRES: the name has at most 2^32 - 1 units (a frame's count field); otherwise throws
  // QN::IllegalArgumentException.
  ClassInfo(const UniString& name, ClassVersion version);

  const UniString& GetName() const { return name_; }
  ClassVersion GetVersion() const { return version_; }
  uint16_t GetMajorVersion() const { return version_.GetMajor(); }
  uint16_t GetMinorVersion() const { return version_.GetMinor(); }
  // The bytes of a versioned frame's header before its body length, as stored: the tag, the name as a string
  // record and the two versions. Built once, so a frame writes its header in one copy.
  std::span<const std::byte> GetFrameHead() const { return {frameHead_.data(), headSize_}; }
  // The room PutFrameHead needs where it writes: a whole header (the head and the body length) or more.
  size_t GetFrameRoom() const { return frameRoom_; }
  // Puts the frame head at `at`. A head of up to kShortHeadBytes (a class name of up to 18 units) goes in
  // three fixed 16-byte moves, with its zero padding after it up to GetFrameRoom(): the frame writes its body
  // length and body over the padding, and what is left of it lies past the frame's end, in room the device
  // has not been handed.
  // REQUIRES: GetFrameRoom() bytes can be written at `at`.
  void PutFrameHead(std::byte* at) const {
    if (headSize_ > kShortHeadBytes) [[unlikely]] {
      detail::CopyBytes(at, frameHead_.data(), headSize_);
      return;
    }
    std::memcpy(at, shortHead_, kShortHeadBytes);
  }
  // Whether the bytes at `at` begin with this class's frame head up to its versions (the tag and the name as
  // a string record), which any version of the class shares. For names of 4 to 12 units, whose probe lies
  // wholly within the name (no byte masked), checked without a branch: in two 16-byte comparisons where the
  // processor has them, else in four 8-byte steps. Shorter and longer names out of line.
  // REQUIRES: GetFrameHead().size() + 4 bytes (a whole header) can be read at `at`.
  bool IsFrameNameAt(const std::byte* at) const {
    if (!probeIsWhole_) [[unlikely]]
      return IsOtherFrameNameAt(at);
#if defined(__SSE2__)
    const auto load = [](const void* from) { return _mm_loadu_si128(static_cast<const __m128i*>(from)); };
    const __m128i same =
        _mm_and_si128(_mm_cmpeq_epi8(load(at), load(probe_)), _mm_cmpeq_epi8(load(at + tailAt_), load(probe_ + 2)));
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    auto differs = [&](size_t i, const std::byte* from) {
      uint64_t word;
      std::memcpy(&word, from, sizeof(word));
      return word ^ probe_[i];
    };
    const std::byte* tail = at + tailAt_;
    return (differs(0, at) | differs(1, at + 8) | differs(2, tail) | differs(3, tail + 8)) == 0;
#endif
  }

 private:
  // The probe: the first and the last 16 bytes up to the name's end (overlapping for a short name; masked where
  // a very short one ends before 16 bytes), as four 8-byte words and the bytes of each that count.
  static constexpr size_t kProbeBytes = 32;
  static constexpr size_t kShortHeadBytes = 48;
  void BuildProbe();
  // IsFrameNameAt for names of fewer than 4 units (the probe masked where the name ends) or more than 12 (the
  // probe, then the middle of the name).
  bool IsOtherFrameNameAt(const std::byte* at) const;

  UniString name_;
  ClassVersion version_;
  std::vector<std::byte> frameHead_;
  // Its size, kept apart: a frame needs it at once, without working it out from the vector's ends.
  size_t headSize_ = 0;
  // Where the tag and the name end, and where the last 16 bytes up to there begin.
  size_t nameEnd_ = 0;
  size_t tailAt_ = 0;
  // Whether the name ends 16 to 32 bytes in (4 to 12 units), so that the probe's words are all the name's.
  bool probeIsWhole_ = false;
  // A head of at most kShortHeadBytes, padded with zeros to that size, where a frame copies it from in fixed
  // moves (aligned, as the probe, so that the processor takes both straight from memory).
  alignas(16) std::byte shortHead_[kShortHeadBytes] = {};
  // What PutFrameHead writes into: kShortHeadBytes for a short head, never less than a whole header.
  size_t frameRoom_ = 0;
  alignas(16) uint64_t probe_[4] = {};
  uint64_t probeMask_[4] = {};
};

}  // namespace QN
