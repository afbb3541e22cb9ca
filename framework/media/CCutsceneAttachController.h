#pragma once
// Holds a locatable on a bone of a cutscene until the cutscene ends. The
// cutscene is not watched: it ends (and the controller with it) before it goes.
#include "framework/motion/CMotionController.h"

#include <cstdint>

class CCutscene;

class CCutsceneAttachController : public CMotionController
{
public:
    CCutsceneAttachController(CLocatable* controlled, CCutscene* cutscene, unsigned int bone);

    bool DoesControlPos() const override { return true; }
    bool DoesControlRot() const override { return true; }
    bool Stuff(float dt) override;

protected:
    void _OnAttach() override { Stuff(0.0f); }

private:
    CCutscene* mpCutscene;
    uint32_t muBone;
};
