/*
 * Looks up resources by type, id and module and turns their text into typed, shared records. The
 * Find functions share one template, which asks the current provider for the text, parses it and
 * checks that the result has the wanted type and id. Null stands for a missing, a mismatched and a
 * damaged resource alike; only the damaged one is logged. The atomic provider pointer is the only
 * state that changes between calls.
 */
#include <VX/ResourceAccess.hpp>

#include <atomic>
#include <string_view>
#include <vector>

#include <QN/Log.hpp>
#include <RS/ResourceManager.hpp>
#include <VX/Icon.hpp>
#include <VX/ResourceParser.hpp>

namespace VX {

namespace {

const QN::LogLine kDamagedResource{"VX", QN::LogLevel::Error, "Resource % % of module % cannot be read: %"};

// The base library's registered resource modules.
class BaseModules : public ResourceAccess::Provider {
 public:
  int64_t GetActiveModule() const override { return RSGetActiveModule(); }
  std::optional<std::string> GetText(ResourceType type, ResourceId id, int64_t module) const override {
    std::vector<uint8_t> bytes;
    if (!RSGetResource(bytes, static_cast<uint32_t>(type), id, module)) return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
  }
};

const BaseModules kBaseModules;
// Never null: it starts at the base modules, and SetProvider puts them back when given null, so it
// is used unchecked.
std::atomic<const ResourceAccess::Provider*> provider{&kBaseModules};

template <typename Record>
std::shared_ptr<const Record> Find(ResourceType type, ResourceId id, int64_t module) {
  // Loaded once, so that the active module and the text come from the same provider even if
  // SetProvider runs in between.
  const ResourceAccess::Provider* source = provider.load();
  int64_t resolved = module == ActiveResModule ? source->GetActiveModule() : module;
  std::optional<std::string> text = source->GetText(type, id, resolved);
  if (!text) return nullptr;
  try {
    ParsedResource parsed = ResourceParser::ParseOne(*text, ResourceTypeName(type));
    // Icons and pictures share one record type, so std::get alone could not tell them apart; the
    // type check does.
    if (parsed.type != type || parsed.id != id) return nullptr;
    return std::make_shared<const Record>(std::get<Record>(std::move(parsed.data)));
  } catch (const ResourceSyntaxError& error) {
    QN::logger.Write(kDamagedResource, ResourceTypeName(type), id, resolved, error.GetMessage());
    return nullptr;
  }
}

}  // namespace

int64_t ResourceAccess::ResolveModule(int64_t module) {
  return module == ActiveResModule ? provider.load()->GetActiveModule() : module;
}

std::shared_ptr<const DialogResource> ResourceAccess::FindDialog(ResourceId id, int64_t module) {
  return Find<DialogResource>(ResourceType::Dialog, id, module);
}

std::shared_ptr<const HelpResource> ResourceAccess::FindHelp(ResourceId id, int64_t module) {
  return Find<HelpResource>(ResourceType::Help, id, module);
}

std::shared_ptr<const AlertResource> ResourceAccess::FindAlert(ResourceId id, int64_t module) {
  return Find<AlertResource>(ResourceType::Alert, id, module);
}

std::shared_ptr<const ImageResource> ResourceAccess::FindIcon(ResourceId id, int64_t module) {
  return Find<ImageResource>(ResourceType::Icon, id, module);
}

std::shared_ptr<const ImageResource> ResourceAccess::FindPicture(ResourceId id, int64_t module) {
  return Find<ImageResource>(ResourceType::Picture, id, module);
}

// The replacement is not owned: it must stay alive while installed and until lookups that already
// loaded it have ended.
const ResourceAccess::Provider* ResourceAccess::SetProvider(const Provider* replacement) {
  return provider.exchange(replacement != nullptr ? replacement : &kBaseModules);
}

}  // namespace VX
