#pragma once
// Makes animations and poses by type number: 1 transform keys, 2 single
// floats, 3 split-component transform keys. Registered once during the
// graphics start-up.
namespace Qorv {

class Animation;
class AnimPose;
class Status;

struct AnimFactoryEntry
{
    unsigned int muType = 0xFFFFFFFFu;
    Animation* (*mpCreateAnimation)() = nullptr;
    AnimPose* (*mpCreatePose)() = nullptr;
};

class AnimFactory
{
public:
    static constexpr unsigned int kMaxEntries = 8;

    // Registers types 1, 2 and 3; reports success when given a status.
    static void Init(Status* status);
    // The first registration of a type stays; false when the table is full.
    static bool RegisterKeyframeType(unsigned int type, Animation* (*createAnimation)(), AnimPose* (*createPose)());
    // Null for a type without an entry.
    static Animation* CreateAnimation(unsigned int type);
    static AnimPose* CreatePose(unsigned int type);
    static bool IsInitialized() { return mbInitialized; }

private:
    static const AnimFactoryEntry* _find(unsigned int type);

    static AnimFactoryEntry mEntries[kMaxEntries];
    static unsigned int mNumEntries;
    static bool mbInitialized;
};

} // namespace Qorv
