#pragma once
// The games found while browsing. Without a lobby service the list is always
// empty; the accessors still check their index.
#include <cstddef>
#include <cstdint>

namespace Qorv {

class LobbyService;

class CAvailableGames
{
public:
    static constexpr unsigned kMaxGames = 8;

    void Attach(LobbyService* service, uint16_t localId);
    unsigned Populate(); // returns the count
    unsigned GetCount() const { return muCount; }
    const char16_t* GetGameOwner(unsigned index) const; // empty text when out of range
    // False with null and 0 when the index is out of range.
    bool GetExtraInfo(unsigned index, const void** info, unsigned* size) const;
    // False when the index is out of range or the game refused at once.
    bool RequestJoin(unsigned index, const void* info, unsigned size);

    static void* operator new(size_t size) noexcept; // "Net" token
    static void operator delete(void* block);

private:
    struct SGame
    {
        char16_t maOwner[32] = {};
        const void* mpExtraInfo = nullptr;
        unsigned muExtraSize = 0;
        uint16_t muHost = 0;
    };

    SGame maGames[kMaxGames];
    unsigned muCount = 0;
    LobbyService* mpService = nullptr;
    uint16_t muLocalId = 0;
};

} // namespace Qorv
