#pragma once

#include <cstdint>
#include <vector>

#include <QN/String.hpp>
#include <QN/UniString.hpp>
#include <RS/RSModuleDescription.hpp>

// The process-wide resource manager: registered resource modules, one of them active at a time. Module ids
// are positive 64-bit numbers, never reused; 0 is no module, and RSActiveModule stands for whichever module
// is active when a read happens.
//
// Thread rules: any thread. The active module is process-wide state: functions that switch it switch it back
// before they return (use RSModuleScope).

inline constexpr int64_t RSNoModule = 0;
inline constexpr int64_t RSActiveModule = -2;

// Registers a module with a copy of `description`; returns its id.
int64_t RSAddModule(const RSModuleDescription& description);
// Returns false for an unknown module. Removing the active module leaves no module active.
bool RSRemoveModule(int64_t module);
int64_t RSGetActiveModule();
// Makes `module` active (any id, RSNoModule included) and returns the module that was active before.
int64_t RSSetActiveModule(int64_t module);

// Item `index` (1-based) of string list `listId` of `module`. A missing module, list or item reads as the
// empty text and returns false.
bool RSGetIndString(QN::UniString& text, int32_t listId, int32_t index, int64_t module = RSActiveModule);
bool RSGetIndString(QN::String& text, int32_t listId, int32_t index, int64_t module = RSActiveModule);
// The bytes of resource `id` of `kind` in `module`; false (and `bytes` emptied) when there is none.
bool RSGetResource(std::vector<uint8_t>& bytes, uint32_t kind, int32_t id, int64_t module = RSActiveModule);

// A 32-bit value stored in resource byte order (most significant byte first) in host byte order.
uint32_t RSSwapInt32ToHost(uint32_t value);
