#pragma once
// The level's missions: up to 8 story, 50 side and 20 two-player mission
// definitions, filed at link by each one's class (not by the slot that named
// it), and the open world's scripts and starting avatar. The 78 slots the
// stream fills are one class-wide table, so a slot the level data omits keeps
// the value read last; the link files what the table holds and then empties it.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "game/state/CPlayer.h"

class CMissionSpec;
class CMPMissionSpec;
class CSideMissionSpec;
class CStoryMissionSpec;

class CMissionSequence : public CNamedObject
{
public:
    static constexpr unsigned int kMaxStory = 8;
    static constexpr unsigned int kMaxSide = 50;
    static constexpr unsigned int kMaxMP = 20;
    static constexpr unsigned int kSlots = kMaxStory + kMaxSide + kMaxMP;
    // Side progress is kept as one 32-bit mask per map: a side mission past
    // this many cannot be unlocked or completed, so it is not filed.
    static constexpr unsigned int kMaxSideTracked = 32;

    CMissionSequence();
    QORV_PLACEABLE_CLASS(CMissionSequence)
    QORV_CLASS_PROPERTY_LIST(CMissionSequence)

    // Files the definition by its class; false (logged) when its list is full, the
    // side mask cannot track it, or it is null.
    bool AddMissionSpec(CMissionSpec* spec);

    // The slot labels: "Story Mission 0", "Side Mission  7", "Multiplayer Mission 12".
    static const char* GetSlotLabel(unsigned int slot);
    // The class-wide slot table (tests and the stream harness).
    static CMissionSpec** GetSlotTable() { return sapSlots; }

    CStoryMissionSpec* mapStory[kMaxStory] = {};
    unsigned int muStoryCount = 0;
    CSideMissionSpec* mapSide[kMaxSide] = {};
    unsigned int muSideCount = 0;
    CMPMissionSpec* mapMP[kMaxMP] = {};
    unsigned int muMPCount = 0;
    const void* mpOpenWorldHostScript = nullptr; // script text assets
    const void* mpOpenWorldClientScript = nullptr;
    CPlayer::EAvatarMode meOpenWorldStartingAvatarMode = CPlayer::kAvatarModeZeth;
    bool mbStartStoryMission0OnEntry = true;

protected:
    uint32_t _onLink() override;

private:
    static CMissionSpec* sapSlots[kSlots];
};
