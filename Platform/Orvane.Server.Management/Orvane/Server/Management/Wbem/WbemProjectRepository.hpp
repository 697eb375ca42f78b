#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <Orvane/Server/Management/V1/ProjectRepository.hpp>
#include <Orvane/Server/Management/V2/ProjectRepository.hpp>
#include <Orvane/Server/Management/Wbem/Target.hpp>

namespace Orvane::Server::Management::Wbem {

// The project repository of one module of a simulated server, in the generation `Interface` speaks
// (V1::ProjectRepository or V2::ProjectRepository). Every operation is one call to the world
// ("ProjectRepository.<Operation>") that faults can hold or fail. Close is one too, told to the server after
// the repository is marked closed, so a failed Close (the server is gone) leaves it closed all the same.
//
// Thread rules: any thread. The target does not change after construction, the closed flag is atomic, and
// every call reaches the world under the world's lock.
template <typename Interface, typename ProjectRecord>
class WbemProjectRepository : public Interface {
 public:
  explicit WbemProjectRepository(Target target) : target_(std::move(target)) {}

  uint32_t GetProjects(QN::PagedArray<ProjectRecord, 8>& list) override;
  bool GetProject(const QN::UniString& id, ProjectRecord& found) override;
  bool FindProjectByName(const QN::UniString& name, ProjectRecord& found) override;
  void InsertProject(const ProjectRecord& project) override;
  void UpdateProject(const ProjectRecord& project) override;
  void DeleteProject(const ProjectRecord& project) override;

  uint32_t GetCustomProjectCategories(QN::PagedArray<V1::CustomProjectCategory, 8>& list) override;
  bool FindCustomProjectCategory(const QN::UniString& name, V1::CustomProjectCategory& found) override;
  void InsertCustomProjectCategory(const V1::CustomProjectCategory& category) override;
  void UpdateCustomProjectCategory(const V1::CustomProjectCategory& old,
                                   const V1::CustomProjectCategory& updated) override;
  void DeleteCustomProjectCategory(const V1::CustomProjectCategory& category) override;

  bool IsClosed() const override { return closed_.load(); }
  void Close() override;

 private:
  template <typename Body>
  auto Run(const char* operation, std::vector<QN::UniString> arguments, Body body);

  Target target_;
  std::atomic<bool> closed_{false};
};

using WbemProjectRepository1 = WbemProjectRepository<V1::ProjectRepository, V1::Project>;
using WbemProjectRepository2 = WbemProjectRepository<V2::ProjectRepository, V2::Project>;

}  // namespace Orvane::Server::Management::Wbem
