/*
 * Forwards each operation to the one repository, v1_ or v2_, that the constructor received, and
 * turns project results into ProjectInterface records tagged with the module version. version_ is
 * set together with that pointer and decides every branch below. Project changes first compare the
 * record's generation with version_; the category operations need no such check, because both
 * generations take the same category type.
 */
#include "ManagementCore/ProjectRepositoryInterface.hpp"

namespace OVC {

namespace V1 = Orvane::Server::Management::V1;
namespace V2 = Orvane::Server::Management::V2;

// Only the pointer that matches version_ is set and the other stays null, so version_ has to be
// tested before either is dereferenced.
ProjectRepositoryInterface::ProjectRepositoryInterface(V1Repository repository, unsigned int moduleVersion)
    : moduleVersion_(moduleVersion), version_(RepositoryVersion1), v1_(std::move(repository)) {}

ProjectRepositoryInterface::ProjectRepositoryInterface(V2Repository repository, unsigned int moduleVersion)
    : moduleVersion_(moduleVersion), version_(RepositoryVersion2), v2_(std::move(repository)) {}

QN::UniString ProjectRepositoryInterface::GetVersionString() const { return ModuleVersionText(moduleVersion_); }

namespace {

// Lists into an array of the generation's own record type first, then wraps each record. If the
// repository throws, `out` has not been touched.
template <typename Repository, typename Record>
uint32_t ListInto(Repository& repository, unsigned int moduleVersion, ProjectRepositoryInterface::ProjectList& out) {
  QN::PagedArray<Record, 8> listed;
  // The repository's own count is what the caller gets; it does not include projects that were
  // already in `out`.
  uint32_t count = repository->GetProjects(listed);
  for (const Record& record : listed) out.Push(ProjectInterface(record, moduleVersion));
  return count;
}

// Runs a look-up into a fresh record of the repository's generation; the caller's record is replaced
// whether or not it was found.
template <typename Record, typename Repository, typename Call>
bool LookUp(Repository& repository, unsigned int moduleVersion, ProjectInterface& project, Call call) {
  // Starting from a fresh record keeps fields of the caller's old project from mixing with the
  // answer.
  Record found;
  bool result = call(*repository, found);
  // Reached on a miss as well, but not when the call throws; then the caller's record stays as it
  // was.
  project = ProjectInterface(found, moduleVersion);
  return result;
}

}  // namespace

uint32_t ProjectRepositoryInterface::GetProjects(ProjectList& projects) {
  if (version_ == RepositoryVersion1) return ListInto<V1Repository, V1::Project>(v1_, moduleVersion_, projects);
  return ListInto<V2Repository, V2::Project>(v2_, moduleVersion_, projects);
}

bool ProjectRepositoryInterface::GetProject(const QN::UniString& id, ProjectInterface& project) {
  // The generic parameters let one lambda serve both repository types; LookUp supplies a record of
  // the matching type.
  auto get = [&](auto& repository, auto& found) { return repository.GetProject(id, found); };
  return version_ == RepositoryVersion1 ? LookUp<V1::Project>(v1_, moduleVersion_, project, get)
                                        : LookUp<V2::Project>(v2_, moduleVersion_, project, get);
}

bool ProjectRepositoryInterface::FindProject(const QN::UniString& name, ProjectInterface& project) {
  auto find = [&](auto& repository, auto& found) { return repository.FindProjectByName(name, found); };
  return version_ == RepositoryVersion1 ? LookUp<V1::Project>(v1_, moduleVersion_, project, find)
                                        : LookUp<V2::Project>(v2_, moduleVersion_, project, find);
}

bool ProjectRepositoryInterface::InsertProject(const ProjectInterface& project) {
  // A first-generation record sent to a second-generation repository would pass on its v2_ half,
  // which does not hold its data, so it is refused.
  if (project.GetVersion() != version_) return false;
  if (version_ == RepositoryVersion1)
    v1_->InsertProject(project.GetV1Project());
  else
    v2_->InsertProject(project.GetV2Project());
  // True means that the call returned; a failure in the repository leaves as an exception instead.
  return true;
}

bool ProjectRepositoryInterface::UpdateProject(const ProjectInterface& project) {
  // The same refusal as in InsertProject: the half that would be sent has to be the half the
  // record answers from.
  if (project.GetVersion() != version_) return false;
  if (version_ == RepositoryVersion1)
    v1_->UpdateProject(project.GetV1Project());
  else
    v2_->UpdateProject(project.GetV2Project());
  return true;
}

bool ProjectRepositoryInterface::DeleteProject(const ProjectInterface& project) {
  // Checked before the call so that a project is not deleted by the identifier of the half that
  // the record does not use.
  if (project.GetVersion() != version_) return false;
  if (version_ == RepositoryVersion1)
    v1_->DeleteProject(project.GetV1Project());
  else
    v2_->DeleteProject(project.GetV2Project());
  return true;
}

uint32_t ProjectRepositoryInterface::GetCustomProjectCategories(CategoryList& categories) {
  return version_ == RepositoryVersion1 ? v1_->GetCustomProjectCategories(categories)
                                        : v2_->GetCustomProjectCategories(categories);
}

// Goes to the repository as it is, without the fresh record that LookUp uses, so what a miss
// leaves in `category` is up to the repository.
bool ProjectRepositoryInterface::FindCustomProjectCategory(const QN::UniString& name,
                                                           V1::CustomProjectCategory& category) {
  return version_ == RepositoryVersion1 ? v1_->FindCustomProjectCategory(name, category)
                                        : v2_->FindCustomProjectCategory(name, category);
}

void ProjectRepositoryInterface::InsertCustomProjectCategory(const V1::CustomProjectCategory& category) {
  if (version_ == RepositoryVersion1)
    v1_->InsertCustomProjectCategory(category);
  else
    v2_->InsertCustomProjectCategory(category);
}

// Takes the old category along with the new one, so a caller has to keep the former value until
// the update is sent.
void ProjectRepositoryInterface::UpdateCustomProjectCategory(const V1::CustomProjectCategory& old,
                                                             const V1::CustomProjectCategory& updated) {
  if (version_ == RepositoryVersion1)
    v1_->UpdateCustomProjectCategory(old, updated);
  else
    v2_->UpdateCustomProjectCategory(old, updated);
}

void ProjectRepositoryInterface::DeleteCustomProjectCategory(const V1::CustomProjectCategory& category) {
  if (version_ == RepositoryVersion1)
    v1_->DeleteCustomProjectCategory(category);
  else
    v2_->DeleteCustomProjectCategory(category);
}

bool ProjectRepositoryInterface::IsClosed() const {
  return version_ == RepositoryVersion1 ? v1_->IsClosed() : v2_->IsClosed();
}

// Closes the repository itself, for all holders of a reference to it; the pointer stays set, so
// IsClosed can still be asked afterwards.
void ProjectRepositoryInterface::Close() {
  if (version_ == RepositoryVersion1)
    v1_->Close();
  else
    v2_->Close();
}

}  // namespace OVC
