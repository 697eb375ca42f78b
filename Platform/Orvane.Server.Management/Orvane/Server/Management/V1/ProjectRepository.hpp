#pragma once

#include <Orvane/Server/Management/BasicProjectRepository.hpp>
#include <Orvane/Server/Management/V1/Project.hpp>

namespace Orvane::Server::Management::V1 {

// The project repository of a module of the first generation (see BasicProjectRepository).
class ProjectRepository : public BasicProjectRepository<Project> {};

}  // namespace Orvane::Server::Management::V1
