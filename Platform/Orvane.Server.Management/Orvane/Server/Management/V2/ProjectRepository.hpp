#pragma once

#include <Orvane/Server/Management/BasicProjectRepository.hpp>
#include <Orvane/Server/Management/V2/Project.hpp>

namespace Orvane::Server::Management::V2 {

// The project repository of a module of the second generation (see BasicProjectRepository).
class ProjectRepository : public BasicProjectRepository<Project> {};

}  // namespace Orvane::Server::Management::V2
