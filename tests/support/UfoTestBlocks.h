#pragma once
// A saucer's tuning for game tests: "UFOParams" with its physics block and
// its five weapon blocks (a plain death ray, the two splitters, the electro
// cone and an abduction ray drawn with the test's model), loaded, linked and
// registered under its level name. Header only: the support library does not
// link the game.
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/vehicles/ufo/CParamBlockWeaponAbductionRay.h"
#include "game/vehicles/ufo/CParamBlockWeaponElectroCone.h"
#include "game/vehicles/ufo/CParamBlockWeaponSplitter.h"
#include "game/weapons/CParamBlockWeapon.h"

#include <gtest/gtest.h>

namespace QorvTest {

class UfoTestBlocks
{
public:
    class Block : public CParamBlockUfo
    {
    public:
        using CParamBlockUfo::_onLink;
        using CParamBlockUfo::_onPostStuff;
    };
    class RayBlock : public CParamBlockWeaponAbductionRay
    {
    public:
        using CParamBlockWeaponAbductionRay::_onPostStuff;
    };

    // Loads and links the blocks (a test may set rows of mBlock first) and
    // registers mBlock as "UFOParams"; model draws the ray's reticules and beam.
    ::testing::AssertionResult RegisterUfoParams(Qorv::RenderObject* model)
    {
        mRay.mfMaxTetherLength = 20.0f;
        mRay.mfRetScaleMinHeight = 5.0f;
        mRay.mfRetScaleMaxHeight = 15.0f;
        mRay.mpReticuleNoTarget = model;
        mRay.mpReticuleHasTarget = model;
        mRay.mpAbductionBeam = model;
        if (mRay._onPostStuff() != 0)
            return ::testing::AssertionFailure() << "the abduction ray's block did not load";
        mBlock.mpPhysicsParams = &mBody;
        mBlock.mpDeathRayParams = &mPlain[0];
        mBlock.mpSonicBoomParams = &mSplitter[0];
        mBlock.mpPhaseSplitterParams = &mSplitter[1];
        mBlock.mpElectroConeParams = &mCone;
        mBlock.mpAbductionRayParams = &mRay;
        if (mBlock._onPostStuff() != 0 || mBlock._onLink() != 0)
            return ::testing::AssertionFailure() << "\"UFOParams\" did not load and link";
        // Loading named it after the stream's record (none here): renamed as the level names it.
        CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
        if (!registry)
            return ::testing::AssertionFailure() << "no object registry";
        registry->RemoveObject(&mBlock);
        mBlock.SetName("UFOParams");
        if (!registry->AddObject(&mBlock))
            return ::testing::AssertionFailure() << "\"UFOParams\" not registered";
        return ::testing::AssertionSuccess();
    }
    void UnregisterUfoParams()
    {
        if (CObjectRegistry::spCurrentManager)
            CObjectRegistry::spCurrentManager->RemoveObject(&mBlock);
    }

    CPhysicsParams mBody;
    CParamBlockWeapon mPlain[4]; // the death ray's first; the others for tests that swap a block
    CParamBlockWeaponSplitter mSplitter[2]; // the sonic boom's, the phase splitter's
    CParamBlockWeaponElectroCone mCone;
    RayBlock mRay;
    Block mBlock;
};

} // namespace QorvTest
