#pragma once
// Shared set-up for tests that load level streams: the property types, the
// asset manager and the level-scope registries, as a level load makes them.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/asset/UidRegistry.h"

namespace QorvTest {

// Registers the core and reference property types and fills every class's
// property list (once per process).
void InitStreamPropertyTypes();

// Starts the asset manager, the unique-id registry (with the instance linker)
// and the uid lists; Stop undoes it and forgets every asset and stored chunk.
void StartLevelScope();
void StopLevelScope();

// What the tuning-block tests read blocks in: the level scope with the
// init-struct registry and every class's property list; false when one of
// them could not be made. Stop frees them and ends the scope.
bool StartBlockScope();
void StopBlockScope();

// Runs the load with what it logs kept in log, and returns the object it left
// under the id as T: null when it was refused or destroyed at link.
std::string CaptureLog(const std::function<void()>& load);
template <class T>
T* LoadLoggedBlock(const std::function<void()>& load, uint64_t id, std::string& log)
{
    log = CaptureLog(load);
    return static_cast<T*>(Qorv::UidRegistry::Lookup(id));
}

// The text as a test's name: its letters and digits, each other character
// as the gap (left out when the gap is 0).
std::string LabelTestName(const char* text, char gap = 0);

} // namespace QorvTest
