#pragma once
// The physics service's message sink: messages are never shown to the user,
// but single message ids can be switched off and on, and the severe kinds
// (2 and 3) ask the caller to stop. PhysicsManager::Init installs one;
// world creation enables every id again.
#include <cstdint>

#include "engine/core/memory/Memory.h"

class hkQorvError
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    static constexpr int kMaxDisabled = 64;

    // Prints nothing; 1 for kinds 2 and 3, 0 for every other kind, whatever is disabled.
    int message(int kind, uint32_t id, const char* description, const char* file, int line);
    // Disabling a new id when kMaxDisabled are off already leaves it on.
    void setEnabled(uint32_t id, bool enabled);
    bool isEnabled(uint32_t id) const;
    void enableAll() { miDisabledCount = 0; }
    void sectionBegin(uint32_t, const char*) {}
    void sectionEnd() {}

private:
    int _find(uint32_t id) const;

    uint32_t mauDisabled[kMaxDisabled] = {};
    int miDisabledCount = 0;
};
