/*
 * Makes many cache folders from one template: the library writes a single descriptor, its text is
 * read back and its folder removed, then numbered copies are written as plain files.
 */
#include "BenchCaches.hpp"

#include <fstream>
#include <iterator>

#include <IO/Location.hpp>

#include "ProjectAccess/CachedProjectInfo.hpp"

namespace {

// The search resumes where the number was put, and digits never contain the mark, so it ends:
// "a{N}b{N}" with 12 gives "a12b12".
std::string Numbered(std::string text, int number) {
  const std::string mark = bench::kNumberMark;
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), std::to_string(number));
  }
  return text;
}

}  // namespace

std::vector<std::string> bench::MakeCacheFolders(const std::filesystem::path& projects, int count,
                                                 const OVC::Inner::ProjectConnectionInfo& connection,
                                                 const QN::UniString& projectId) {
  std::filesystem::path model;
  std::string text;
  {
    OVC::CachedProjectInfo first(connection, IO::LocationFromPath(QN::UniString(projects.string())));
    first.SetProjectId(projectId);
    first.WriteToDisc();
    model = IO::LocationToPath(first.GetCacheFolderLocation()).ToUtf8();
    std::ifstream in(model / "CacheInfo.xml");
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove_all(model);
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    // The folder's name must still hold the mark, or all copies would land in one folder.
    const std::filesystem::path folder = projects / Numbered(model.filename().string(), i);
    std::filesystem::create_directories(folder);
    files.push_back((folder / "CacheInfo.xml").string());
    std::ofstream(files.back()) << Numbered(text, i);
  }
  return files;
}
