/*
 * Makes the library's resources and waiting strategy current for as long as the object lives.
 */
#include "LoadedLibrary.hpp"

#include <RS/ResourceManager.hpp>

#include "LibResources.hpp"
#include "ManagementCore/AsyncTaskDialogExecutingImplementation.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"
#include "UserInterface/UIUtilities.hpp"

namespace SampleHost {

LoadedLibrary::LoadedLibrary() : module_(RSAddModule(OVC::Inner::MakeLibResourceDescription())) {
  OVC::Inner::SetLibResModule(module_);
  Orvane::Server::ManagementTool::GUI::SetAsyncTaskDialogExecutingImplementationForCore();
}

// Goes back in reverse order: the strategy is replaced first, and the module number is cleared
// before the module is removed, so it never names a removed one.
LoadedLibrary::~LoadedLibrary() {
  Orvane::Server::ManagementTool::Core::SetUserAsyncTaskExecutingImplementation(nullptr);  // the silent one again
  OVC::Inner::SetLibResModule(0);
  RSRemoveModule(module_);
}

}  // namespace SampleHost
