#pragma once
// What the lockstep session tells the game.
#include <cstdint>

namespace Qorv {

struct SMessage
{
    enum : uint8_t
    {
        kPlayerJoined = 1, // value: player id
        kPlayerLeft = 2,   // value: player id
        kGameStarted = 3,
        kPauseState = 4, // value: 0 nobody, 1 only the local player, 2 only others, 3 both
    };

    uint8_t muZero = 0;
    uint8_t muKind = 0;
    uint32_t muValue = 0;
};

class CMessageClient
{
public:
    virtual ~CMessageClient() = default;
    virtual void ReceiveMessage(SMessage* message) = 0;
};

} // namespace Qorv
