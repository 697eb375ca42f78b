// Project cache folders in bulk for the benchmarks: one descriptor written by the library, the others copies
// of its file, since writing thousands through the library (each durably, under its folder's lock) would
// take longer than the benchmarks themselves.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ProjectAccess/ProjectConnectionInfo.hpp"

namespace bench {

// Where a cache's number goes in its texts.
inline constexpr const char* kNumberMark = "{N}";

// Makes `count` cache folders in `projects` (the data options' project-cache folder), numbered from 0: the
// descriptor of `connection`, whose project name holds kNumberMark, with `projectId` (which may hold it too)
// as its project id, and the mark replaced by each number. Returns the paths of their "CacheInfo.xml".
std::vector<std::string> MakeCacheFolders(const std::filesystem::path& projects, int count,
                                          const OVC::Inner::ProjectConnectionInfo& connection,
                                          const QN::UniString& projectId);

}  // namespace bench
