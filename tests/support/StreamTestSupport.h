#pragma once
// Shared set-up for tests that load level streams: the property types, the
// asset manager and the level-scope registries, as a level load makes them.
#include <cstdint>

namespace QorvTest {

// Registers the core and reference property types and fills every class's
// property list (once per process).
void InitStreamPropertyTypes();

// Starts the asset manager, the unique-id registry (with the instance linker)
// and the uid lists; Stop undoes it and forgets every asset and stored chunk.
void StartLevelScope();
void StopLevelScope();

} // namespace QorvTest
