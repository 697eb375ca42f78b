/*
 * Resets the dialog driver and message loop around each test, and serves resource texts from
 * memory. TextResources cuts its input into one text per resource, keyed by type and id, then
 * installs itself as the provider.
 */
#include <OVCTest/DialogTest.hpp>

#include <sstream>
#include <vector>

#include <QN/MessageLoop.hpp>
#include <VX/ResourceParser.hpp>
#include <VX/Testing/Driver.hpp>

namespace OVCTest {

void DialogTest::SetUp() {
  QN::MessageLoop::GetInstance().Reset();
  VX::Testing::Reset();
}

void DialogTest::TearDown() {
  // Has to precede Reset, which empties the driver of whatever the test left unused.
  VX::Testing::VerifyAllUsed();
  VX::Testing::Reset();
  QN::MessageLoop::GetInstance().Reset();
}

TextResources::TextResources(std::string_view text, int64_t module) : module_(module) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (const VX::ParsedResource& resource : VX::ResourceParser::Parse(text, "test resources")) {
    std::string own;
    for (int line = resource.firstLine; line <= resource.lastLine; ++line)
      own += lines[static_cast<size_t>(line - 1)] + "\n";
    texts_[{resource.type, resource.id}] = own;
  }
  previous_ = VX::ResourceAccess::SetProvider(this);
}

// Puts back the provider found at construction, so nested objects must end in reverse order.
TextResources::~TextResources() { VX::ResourceAccess::SetProvider(previous_); }

std::optional<std::string> TextResources::GetText(VX::ResourceType type, VX::ResourceId id, int64_t module) const {
  if (module != module_) return std::nullopt;
  auto it = texts_.find({type, id});
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

}  // namespace OVCTest
