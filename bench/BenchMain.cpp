// The one main of the benchmark program; each bench file registers its own cases.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
