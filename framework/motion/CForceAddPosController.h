#pragma once
// Places a locatable at the sum of two leaders' positions (and, when asked, at
// the product of their rotations). Runs until killed.
#include "framework/motion/CMotionController.h"
#include "framework/object/CLocatableListener.h"

class CForceAddPosController : public CMotionController, public CLocatableListener
{
public:
    CForceAddPosController(CLocatable* controlled, CLocatable* first, CLocatable* second, bool alsoRotation);

    bool DoesControlPos() const override { return true; }
    bool DoesControlRot() const override { return mbAlsoRotation; }
    bool Stuff(float dt) override;

    void OnLocatableDestroyed(CLocatable* locatable) override { Kill(); }

protected:
    void _OnAttach() override;
    void _OnDetach(bool finished) override;

private:
    CLocatable* mpFirst;
    CLocatable* mpSecond;
    bool mbAlsoRotation;
};
