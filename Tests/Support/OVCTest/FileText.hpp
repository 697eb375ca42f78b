#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace OVCTest {

// The whole content of the file at `path`, byte for byte; empty when the file cannot be read.
std::string ReadFileText(const std::filesystem::path& path);
// Replaces the content of the file at `path` (made when missing) with `content`, byte for byte.
void WriteFileText(const std::filesystem::path& path, std::string_view content);

}  // namespace OVCTest
