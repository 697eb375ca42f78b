#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <IO/Location.hpp>
#include <QN/UniString.hpp>

#include "ServerAccess/ServerShortcutData.hpp"

namespace {

// One file per fuzzing process, rewritten for every input: ReadXML reads files only.
const std::filesystem::path& InputFile() {
  static const std::filesystem::path file = [] {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ovlink-fuzz-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(folder);
    return folder / "input.ovlink";
  }();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  OVC::ServerShortcutData shortcut;
  shortcut.SetOwnVersion(1400);
  if (shortcut.ReadXML(IO::Location(QN::UniString(InputFile().string()))) != 0) return 0;
  // What a caller does with a file that read: its ports and networks.
  static volatile size_t seen = 0;
  seen = shortcut.GetServerPorts().GetSize() + shortcut.GetNetworkInfos().GetSize();
  for (const auto& entry : shortcut.GetServerPortInfos()) seen = seen + entry.second.otherPorts.GetSize();
  return 0;
}
