#pragma once

#include <Orvane/Server/Management/V1/Project.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V2 {

// A shared project as the second management generation describes it: the first generation's record and
// the project version.
//
// Thread rules: a value type.
class Project : public V1::Project {
 public:
  const QN::UniString& GetProjectVersion() const { return projectVersion_; }
  void SetProjectVersion(const QN::UniString& version) { projectVersion_ = version; }

 private:
  QN::UniString projectVersion_;
};

}  // namespace Orvane::Server::Management::V2
