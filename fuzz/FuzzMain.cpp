// The one libFuzzer executable, qorv_fuzz: QORV_FUZZ_HARNESS names the harness
// to run (its fuzz/seeds/ directory's name), "list" prints them all. One
// executable links the game once rather than once per reader, which keeps the
// fuzz build small on disk and quick to link.
#include "fuzz/Harnesses.h"

#include <cstdio>
#include <cstdlib>

namespace {

const QorvFuzz::SHarness* gpHarness = nullptr;

void printNames(FILE* out)
{
    for (const QorvFuzz::SHarness& harness : QorvFuzz::Harnesses())
        std::fprintf(out, "%s\n", harness.mpName);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* name = std::getenv("QORV_FUZZ_HARNESS");
    if (name != nullptr && std::string(name) == "list")
    {
        printNames(stdout);
        std::exit(0);
    }
    // QORV_FUZZ_DICTIONARIES=DIR writes DIR/<harness>.dict for each harness
    // that has a dictionary, and ends before any harness starts the game.
    if (const char* directory = std::getenv("QORV_FUZZ_DICTIONARIES"))
    {
        QorvFuzz::InitLikeTheGame();
        for (const QorvFuzz::SHarness& harness : QorvFuzz::Harnesses())
        {
            const std::string path = std::string(directory) + "/" + harness.mpName + ".dict";
            if (harness.mpDictionary && !QorvFuzz::WriteDictionary(harness.mpDictionary(), path))
            {
                std::fprintf(stderr, "qorv_fuzz: cannot write %s\n", path.c_str());
                std::exit(1);
            }
        }
        std::exit(0);
    }
    gpHarness = name != nullptr ? QorvFuzz::FindHarness(name) : nullptr;
    if (gpHarness == nullptr)
    {
        std::fprintf(stderr, "qorv_fuzz: set QORV_FUZZ_HARNESS to one of:\n");
        printNames(stderr);
        std::exit(2);
    }
    QorvFuzz::InitLikeTheGame();
    // A harness that starts the game does so here, with one run of the
    // unchanged input, so the start-up is not charged to the first input's
    // time limit.
    if (gpHarness->mbRunsTheGame)
        gpHarness->mpBody(nullptr, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gpHarness->mpBody(data, size);
    return 0;
}
