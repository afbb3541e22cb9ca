#pragma once
// A boom camera on a placed subject: it gives the boom its subject, its tuning
// block and the collision layer its probes use. It stands in for the player's
// avatar camera until players exist.
#include "framework/camera/CCameraBoom.h"

#include <cstdint>

class CCameraFollowBoom : public CCameraBoom
{
public:
    // The game's ray layer: level geometry stops the probes, bodies do not.
    static constexpr uint32_t kDefaultLayer = 4;

    CCameraFollowBoom(CLocatable* subject, const CParamBlockCameraBoom* block, uint32_t layer = kDefaultLayer);

    // The named subject and block of the current level; null when either is missing.
    static CCameraFollowBoom* CreateFromLevel(const char* subjectName, const char* blockName,
                                              uint32_t layer = kDefaultLayer);

    void SetSubject(CLocatable* subject) { mpSubject = subject; }
    CLocatable* GetSubject() const { return mpSubject; }
};
