#pragma once
// A 32-bit id saying which machine created a game object: the creator's
// machine id in bits 24-31, a per-machine counter in bits 0-23; -1 is
// unassigned. While a level initialises, init-time ids take creators in turn
// (0, 1, 0, 1 ... with two players) so that each machine owns every other
// object; a run-time id ends that phase.
#include <cstdint>

class CNetId
{
public:
    static constexpr uint32_t kUnassigned = 0xFFFFFFFFu;

    CNetId() = default;
    explicit CNetId(uint32_t id) : muId(id) {}

    static void Init();     // init phase on, creator 0, counter 0
    static void PostInit(); // init phase off
    // kUnassigned outside the init phase.
    static uint32_t GenerateInitTimeCreatorAssigned();
    static uint32_t GenerateRunTime();
    static bool InInitPhase() { return sbInitPhase; }

    bool CreatorIsLocal() const;
    uint32_t Get() const { return muId; }

private:
    static bool sbInitPhase;
    static uint32_t suNextCreator;
    static uint32_t suNextCounter;

    uint32_t muId = kUnassigned;
};
