#pragma once
// Plays one-shot overlay animations on an animated object and blends each out
// again when it completes; starting another replaces the one playing.
#include "engine/core/system/Agent.h"

class CAnimObject;

class CAnimObjectSubHelper : public Qorv::Agent
{
public:
    static constexpr float kBlendOutTime = 0.2f;

    explicit CAnimObjectSubHelper(CAnimObject* object) : mpObject(object) {}
    ~CAnimObjectSubHelper() override;
    CAnimObjectSubHelper(const CAnimObjectSubHelper&) = delete;
    CAnimObjectSubHelper& operator=(const CAnimObjectSubHelper&) = delete;

    void SubAnimationFireAndForget(const char* name, float blendInTime);
    // Completion of the sub-animation: blends it out.
    void Do(void* context) override;

    const char* GetPlaying() const { return macName; }

private:
    void _blendOut();

    CAnimObject* mpObject; // not owned
    char macName[128] = {};
};
