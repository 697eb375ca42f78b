/*
 * Keeps the process-wide table of resource modules and answers reads of their strings and byte
 * resources. Adding a module stores a private copy under a fresh id. Reads share one lookup that
 * holds the lock just long enough to copy a shared pointer, then use the description without it.
 * The active module is a separate atomic id, resolved only when a read is given RSActiveModule.
 */
#include <RS/ResourceManager.hpp>

#include <atomic>
#include <bit>
#include <map>
#include <memory>

#include <QN/Lock.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace {

struct Modules {
  QN::Lock lock;
  std::map<int64_t, std::shared_ptr<const RSModuleDescription>> registered QN_GUARDED_BY(lock);
  int64_t nextId QN_GUARDED_BY(lock) = 1;
  std::atomic<int64_t> active{RSNoModule};
};

Modules& TheModules() {
  static Modules* modules = new Modules;  // never destroyed: modules are removed during static destruction
  return *modules;
}

// The returned pointer shares ownership, so a description stays alive for its reader even when
// another thread removes the module meanwhile. Null for an id that is not registered.
std::shared_ptr<const RSModuleDescription> Find(int64_t module) {
  Modules& modules = TheModules();
  if (module == RSActiveModule) module = modules.active.load();
  QN::Synchronized hold(modules.lock);
  auto it = modules.registered.find(module);
  return it == modules.registered.end() ? nullptr : it->second;
}

}  // namespace

int64_t RSAddModule(const RSModuleDescription& description) {
  auto copy = std::make_shared<const RSModuleDescription>(description);
  Modules& modules = TheModules();
  QN::Synchronized hold(modules.lock);
  const int64_t id = modules.nextId++;
  modules.registered.emplace(id, std::move(copy));
  return id;
}

bool RSRemoveModule(int64_t module) {
  Modules& modules = TheModules();
  std::shared_ptr<const RSModuleDescription> removed;  // freed outside the lock
  {
    QN::Synchronized hold(modules.lock);
    auto it = modules.registered.find(module);
    if (it == modules.registered.end()) return false;
    removed = std::move(it->second);
    modules.registered.erase(it);
  }
  int64_t expected = module;
  // Clears the active id only if it names the removed module; another active module stays active.
  modules.active.compare_exchange_strong(expected, RSNoModule);
  return true;
}

int64_t RSGetActiveModule() { return TheModules().active.load(); }

int64_t RSSetActiveModule(int64_t module) { return TheModules().active.exchange(module); }

bool RSGetIndString(QN::UniString& text, int32_t listId, int32_t index, int64_t module) {
  text.Clear();
  std::shared_ptr<const RSModuleDescription> description = Find(module);
  if (!description) return false;
  auto list = description->stringLists.find(listId);
  // Index 0 must be refused before the subtraction below, where it would wrap. In a list of three,
  // 3 reads element 2 and 4 returns false.
  if (list == description->stringLists.end() || index < 1 || static_cast<size_t>(index) > list->second.size()) {
    return false;
  }
  text = list->second[static_cast<size_t>(index) - 1];
  return true;
}

bool RSGetIndString(QN::String& text, int32_t listId, int32_t index, int64_t module) {
  QN::UniString unicode;
  const bool found = RSGetIndString(unicode, listId, index, module);
  text = QN::String(unicode);
  return found;
}

bool RSGetResource(std::vector<uint8_t>& bytes, uint32_t kind, int32_t id, int64_t module) {
  bytes.clear();
  std::shared_ptr<const RSModuleDescription> description = Find(module);
  if (!description) return false;
  auto it = description->resources.find({kind, id});
  if (it == description->resources.end()) return false;
  bytes = it->second;
  return true;
}

uint32_t RSSwapInt32ToHost(uint32_t value) {
  // Stored bytes 00 00 01 02 load as 0x02010000 on a little-endian host and become 0x00000102,
  // which is 258.
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(value);
  return value;
}
