/*
 * Supplies tests of the performance cache with sample projects and chart lines, and with two ways
 * to get stored bytes. StoredForm takes what the data itself writes, while RecordBytes builds a
 * record by hand, number by number, so that the format can be checked apart from the writing code.
 * PrintTo sits outside the namespace because GoogleTest looks it up beside the type it prints.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>

#include "Monitoring/PerformanceData.hpp"

// Failures show a project by its fields.
inline void PrintTo(const ProjectCache& project, std::ostream* out) {
  *out << project.GetName().ToUtf8() << " (" << project.GetId().ToUtf8() << ") flag " << int{project.GetFlag()}
       << ", version " << project.GetModuleVersion() << ", ports " << project.GetModelPort() << "/"
       << project.GetManagementPort() << ", " << project.GetMembers().GetSize() << " members";
}

namespace OVCTest {

// A project with two members and every number set.
inline ProjectCache SampleProject(const QN::UniString& id) {
  ProjectCache project("Tower " + id, id, 1, 14, 5688, 5689);
  project.SetMembers({UserCache("anna", "Anna Berg"), UserCache("ben", "ben")});
  return project;
}

// A memory series of three points.
inline ChartDataLine SampleLine(EventLogObserver::ChartType type) {
  ChartDataLine::Points points{{-30.0f, 1.5f}, {-15.0f, 2.25f}, {0.0f, 3.0f}};
  return ChartDataLine(type, "Memory", "MB", 1, points, 10, 20, 30, Chart::KeepBoth, -172800.0f, 0.0f, 0.0f, 512.0f);
}

inline std::vector<std::byte> StoredForm(const PerformanceData& data) {
  QN::MemoryOBinaryChannel out;
  data.Write(out);
  return out.TakeContent();
}

// Little-endian numbers and strings as the cache's records store them.
class RecordBytes {
 public:
  RecordBytes& U8(uint8_t value) { return Number(value, 1); }
  RecordBytes& U16(uint16_t value) { return Number(value, 2); }
  RecordBytes& U32(uint32_t value) { return Number(value, 4); }
  RecordBytes& F32(float value) {
    uint32_t bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    // Copies the float's bits unchanged; a cast would convert the value, turning 1.5 into 1.
    std::memcpy(&bits, &value, sizeof(bits));
    return U32(bits);
  }
  RecordBytes& Text(const std::string& text) {
    // The count is in UTF-8 bytes, not characters.
    U32(static_cast<uint32_t>(text.size()));
    for (char c : text) bytes_.push_back(static_cast<std::byte>(c));
    return *this;
  }
  // The reference points into this object, so it must not outlive a temporary builder.
  const std::vector<std::byte>& Get() const { return bytes_; }

 private:
  RecordBytes& Number(uint64_t value, int size) {
    // The lowest byte goes first: 5688 is 0x1638 and is stored as 38 16.
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFF));
    return *this;
  }
  std::vector<std::byte> bytes_;
};

}  // namespace OVCTest
