// Every benchmark runs on the game's own memory layout, set up as at start-up
// and with the Level region as the scope, as while a level runs.
#include "framework/hooks/GameSpecific.h"
#include "framework/main/MemoryLayout.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    GameSpecific::SetupMemoryLayout();
    InitMemoryManager();
    SetCurrentMemoryRegion(kMemRegionLevel);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
