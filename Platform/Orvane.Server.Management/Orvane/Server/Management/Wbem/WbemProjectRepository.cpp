/*
 * Serves the project and custom category operations for one module of a simulated server, and is
 * compiled for both the V1 and the V2 contract. An operation passes its body to Run, which checks
 * that the repository is open, announces the call through Admit, and then runs the body on the
 * module inside the world's Write. Bodies convert between stored and contract records with
 * ToProject and FromProject, and report refusals by throwing. Projects refer to their category by
 * name, so renaming or deleting a category also rewrites the projects that carry it.
 */
#include <Orvane/Server/Management/Wbem/WbemProjectRepository.hpp>

#include <utility>

#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/Wbem/Failures.hpp>
#include <Orvane/Server/Management/Wbem/Records.hpp>
#include <QN/Clock.hpp>

namespace Orvane::Server::Management::Wbem {

namespace {

// The pointer goes into module.categories, so it holds until that vector grows or shrinks. Names
// match without regard to case: "Tools" finds a category stored as "TOOLS".
ServerSim::ProjectCategory* CategoryByName(ServerSim::Module& module, const QN::UniString& name) {
  for (ServerSim::ProjectCategory& c : module.categories) {
    if (c.name.IsEqual(name, QN::CaseInsensitive)) return &c;
  }
  return nullptr;
}

// Refuses text that is empty or blank. The trim works on a copy, so a name such as " a " passes
// and the caller's text keeps its blanks.
void RequireText(const QN::UniString& text, const char* what) {
  if (QN::UniString(text).Trim().IsEmpty()) QN_THROW(ProjectRepositoryValidatorException, what);
}

[[noreturn]] void ThrowExists() {
  QN_THROW(ProjectRepositoryObjectAlreadyExistsException, "The object already exists.");
}
// Being noreturn matters to the callers: they use the looked-up pointer right after the null check
// that leads here.
[[noreturn]] void ThrowMissing() { QN_THROW(ProjectRepositoryObjectNotFoundException, "The object does not exist."); }

}  // namespace

// Argument checks sit in the bodies, so a call with a blank name has already passed Admit when it
// is refused. The result is whatever the body returns, which is nothing for inserts, updates and
// deletes.
template <typename Interface, typename ProjectRecord>
template <typename Body>
auto WbemProjectRepository<Interface, ProjectRecord>::Run(const char* operation, std::vector<QN::UniString> arguments,
                                                          Body body) {
  if (IsClosed()) QN_THROW(ProjectRepositoryException, "The repository is closed.");
  // Comes before Write, so a call that is held or failed here has not entered the callback that
  // works on the state.
  ServerSim::Failure failure = Admit(target_, std::string("ProjectRepository.") + operation, std::move(arguments));
  if (failure) ThrowProjectRepositoryFailure(failure);
  return target_.world->Write([&](ServerSim::State& state) {
    ServerSim::Server* server = state.FindServer(target_.server);
    // With two modules the indexes 0 and 1 pass and 2 is refused. The cast to size_t would make a
    // negative index huge, so one comparison covers both ends.
    if (server == nullptr || static_cast<size_t>(target_.module) >= server->modules.size()) {
      QN_THROW(ProjectRepositoryException, "The management service cannot be reached.");
    }
    return body(server->modules[static_cast<size_t>(target_.module)]);
  });
}

// Goes around Run, whose closed check would turn down a second Close; here a repeated call is
// announced again.
template <typename Interface, typename ProjectRecord>
void WbemProjectRepository<Interface, ProjectRecord>::Close() {
  closed_.store(true);
  ServerSim::Failure failure = Admit(target_, "ProjectRepository.Close", {});
  if (failure) ThrowProjectRepositoryFailure(failure);
}

template <typename Interface, typename ProjectRecord>
uint32_t WbemProjectRepository<Interface, ProjectRecord>::GetProjects(QN::PagedArray<ProjectRecord, 8>& list) {
  return Run("GetProjects", {}, [&](ServerSim::Module& module) {
    for (const ServerSim::Project& p : module.projects) {
      // A fresh record for each project, so a field that ToProject might leave unset cannot carry
      // over from the project before.
      ProjectRecord record;
      ToProject(p, record);
      list.Push(record);
    }
    return static_cast<uint32_t>(module.projects.size());
  });
}

// A miss is a normal result here: it gives false and leaves `found` untouched, whereas update and
// delete throw for it.
template <typename Interface, typename ProjectRecord>
bool WbemProjectRepository<Interface, ProjectRecord>::GetProject(const QN::UniString& id, ProjectRecord& found) {
  return Run("GetProject", {id}, [&](ServerSim::Module& module) {
    ServerSim::Project* p = module.FindProject(id);
    if (p != nullptr) ToProject(*p, found);
    return p != nullptr;
  });
}

template <typename Interface, typename ProjectRecord>
bool WbemProjectRepository<Interface, ProjectRecord>::FindProjectByName(const QN::UniString& name,
                                                                        ProjectRecord& found) {
  return Run("FindProjectByName", {name}, [&](ServerSim::Module& module) {
    ServerSim::Project* p = module.FindProjectByName(name);
    if (p != nullptr) ToProject(*p, found);
    return p != nullptr;
  });
}

template <typename Interface, typename ProjectRecord>
void WbemProjectRepository<Interface, ProjectRecord>::InsertProject(const ProjectRecord& project) {
  Run("InsertProject", {project.GetId(), project.GetName()}, [&](ServerSim::Module& module) {
    RequireText(project.GetId(), "The project has no identifier.");
    RequireText(project.GetName(), "The project has no name.");
    // Identifier and name must both be free within this module. The test comes before anything is
    // stored, so a refused insert leaves the module unchanged.
    if (module.FindProject(project.GetId()) != nullptr || module.FindProjectByName(project.GetName()) != nullptr)
      ThrowExists();
    // Listing it with the default instance is the server-instance repository's step, so a project whose
    // registration fails stays unlisted.
    ServerSim::Project inserted = FromProject(project, /*previous=*/nullptr);
    // Set after the conversion, so the target's principal counts as the creator whatever the
    // caller's record says.
    inserted.creator = target_.principal;
    // Milliseconds to seconds: 5000 becomes 5.
    inserted.creationTime = QN::Clock::WallMillis() / 1000;
    inserted.modificationTime = inserted.creationTime;  // created now, as the lists show it
    module.projects.push_back(std::move(inserted));
  });
}

template <typename Interface, typename ProjectRecord>
void WbemProjectRepository<Interface, ProjectRecord>::UpdateProject(const ProjectRecord& project) {
  Run("UpdateProject", {project.GetId(), project.GetName()}, [&](ServerSim::Module& module) {
    RequireText(project.GetName(), "The project has no name.");
    ServerSim::Project* existing = module.FindProject(project.GetId());
    if (existing == nullptr) ThrowMissing();
    ServerSim::Project* sameName = module.FindProjectByName(project.GetName());
    // The name may belong to the project being updated. Comparing addresses lets a project keep
    // its own name while the name of another one is refused.
    if (sameName != nullptr && sameName != existing) ThrowExists();
    *existing = FromProject(project, existing);
  });
}

template <typename Interface, typename ProjectRecord>
void WbemProjectRepository<Interface, ProjectRecord>::DeleteProject(const ProjectRecord& project) {
  Run("DeleteProject", {project.GetId()}, [&](ServerSim::Module& module) {
    ServerSim::Project* existing = module.FindProject(project.GetId());
    if (existing == nullptr) ThrowMissing();
    // The pointer difference is the index, for example 2 for the third project. After the erase
    // `existing` no longer refers to the deleted project, which is why the next step compares with
    // the caller's identifier.
    module.projects.erase(module.projects.begin() + (existing - module.projects.data()));
    // Without this step the default instance would go on listing a project that is gone.
    std::erase_if(module.defaultInstanceProjectIds,
                  [&](const QN::UniString& id) { return id.IsEqual(project.GetId(), QN::CaseInsensitive); });
  });
}

template <typename Interface, typename ProjectRecord>
uint32_t WbemProjectRepository<Interface, ProjectRecord>::GetCustomProjectCategories(
    QN::PagedArray<V1::CustomProjectCategory, 8>& list) {
  return Run("GetCustomProjectCategories", {}, [&](ServerSim::Module& module) {
    for (const ServerSim::ProjectCategory& c : module.categories) list.Push(V1::CustomProjectCategory(c.name));
    return static_cast<uint32_t>(module.categories.size());
  });
}

template <typename Interface, typename ProjectRecord>
bool WbemProjectRepository<Interface, ProjectRecord>::FindCustomProjectCategory(const QN::UniString& name,
                                                                                V1::CustomProjectCategory& found) {
  return Run("FindCustomProjectCategory", {name}, [&](ServerSim::Module& module) {
    ServerSim::ProjectCategory* c = CategoryByName(module, name);
    if (c != nullptr) found = V1::CustomProjectCategory(c->name);
    return c != nullptr;
  });
}

template <typename Interface, typename ProjectRecord>
void WbemProjectRepository<Interface, ProjectRecord>::InsertCustomProjectCategory(
    const V1::CustomProjectCategory& category) {
  Run("InsertCustomProjectCategory", {category.GetName()}, [&](ServerSim::Module& module) {
    RequireText(category.GetName(), "The category has no name.");
    if (CategoryByName(module, category.GetName()) != nullptr) ThrowExists();
    module.categories.push_back({category.GetName()});
  });
}

template <typename Interface, typename ProjectRecord>
void WbemProjectRepository<Interface, ProjectRecord>::UpdateCustomProjectCategory(
    const V1::CustomProjectCategory& old, const V1::CustomProjectCategory& updated) {
  Run("UpdateCustomProjectCategory", {old.GetName(), updated.GetName()}, [&](ServerSim::Module& module) {
    RequireText(updated.GetName(), "The category has no name.");
    ServerSim::ProjectCategory* existing = CategoryByName(module, old.GetName());
    if (existing == nullptr) ThrowMissing();
    ServerSim::ProjectCategory* sameName = CategoryByName(module, updated.GetName());
    // Finding the same entry again means that the name is unchanged or differs in letter case, as
    // from "tools" to "Tools", and that is allowed.
    if (sameName != nullptr && sameName != existing) ThrowExists();
    // The projects are moved over while existing->name still holds the old name, since that is
    // what they are matched by. Renaming the category first would leave them with a name no
    // category has.
    for (ServerSim::Project& p : module.projects) {
      if (p.category.IsEqual(existing->name, QN::CaseInsensitive)) p.category = updated.GetName();
    }
    existing->name = updated.GetName();
  });
}

template <typename Interface, typename ProjectRecord>
void WbemProjectRepository<Interface, ProjectRecord>::DeleteCustomProjectCategory(
    const V1::CustomProjectCategory& category) {
  Run("DeleteCustomProjectCategory", {category.GetName()}, [&](ServerSim::Module& module) {
    ServerSim::ProjectCategory* existing = CategoryByName(module, category.GetName());
    if (existing == nullptr) ThrowMissing();
    // Projects outlive their category: they are left without one instead of blocking the delete.
    // This runs before the erase because it reads existing->name.
    for (ServerSim::Project& p : module.projects) {
      if (p.category.IsEqual(existing->name, QN::CaseInsensitive)) p.category.Clear();
    }
    module.categories.erase(module.categories.begin() + (existing - module.categories.data()));
  });
}

// The member definitions live in this source file, so these two instantiations are what other
// sources link against. A further pairing of interface and record would need its own line here.
template class WbemProjectRepository<V1::ProjectRepository, V1::Project>;
template class WbemProjectRepository<V2::ProjectRepository, V2::Project>;

}  // namespace Orvane::Server::Management::Wbem
