#pragma once
// Every test executable runs on real memory regions, as the game does, so that
// token allocations are freed and the allocator is exercised by every test.
// The default layout below serves any test directory; a directory that needs
// another layout (the framework, the game: a game's own) defines InitTestMemory itself.
namespace Qorv {
namespace Memory {
class Region;
}
} // namespace Qorv

// Called by the test main before any test runs.
void InitTestMemory();

// Regions of the default layout. Tokens with the CPU flag land in kTestRegionMem1;
// temporary tokens in kTestRegionScratch from the top, transient ones from its
// bottom; everything else (permanent, scope, the default token) in
// kTestRegionMem2. Durations above 3 select nothing.
enum ETestRegion
{
    kTestRegionMem2 = 0,
    kTestRegionMem1 = 1,
    kTestRegionScratch = 2,
};
Qorv::Memory::Region* GetTestRegion(ETestRegion region);
