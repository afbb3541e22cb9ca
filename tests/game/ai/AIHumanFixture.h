#pragma once
// The pieces the AI human tests build a human from: a prop block of 30 health
// that casts no shadow, a human AI block and sounds block, an AI archetype and
// a figure of test animations. The fixture puts the game clock and the default
// generator back as they were and destroys the humans it placed.
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Random.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/anim/CAnimStateMachine.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/ai/CAIArchetype.h"
#include "game/ai/CAnimObjectAIArchetype.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/CParamBlockHumanSounds.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CParamBlockProp.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"

namespace QorvTest {

// A figure of the given kind with room for extra animations besides its own
// and these reference animations, each a second long and kept in anims. The
// next mesh archetype's scratch must already name the model: the figure
// consumes it.
template <class Figure = CAnimObjectAIArchetype>
std::unique_ptr<Figure> MakeHumanFigure(std::vector<std::unique_ptr<Qorv::Animation>>& anims,
                                        std::initializer_list<const char*> names, unsigned int extra = 32)
{
    auto figure = std::make_unique<Figure>(extra);
    figure->PostStuff();
    for (const char* name : names)
    {
        anims.push_back(MakeTestAnimation(1.0f));
        figure->AddReferenceAnim(name, anims.back().get(), CAnimStateMachine::kKindState);
    }
    return figure;
}

// The next mesh archetype is drawn by the model.
inline void DrawNextMeshWith(Qorv::RenderObject* model)
{
    CMeshArchetype::sScratch = CMeshArchetype::SScratch();
    CMeshArchetype::sScratch.mapLodAssets[0] = model;
}

// A human the tests steer from outside: put anywhere, its physical state
// forced (-1: its own), its body pushed back along a yaw by what it ran into.
class SteeredHuman : public CGameOidAIHuman
{
public:
    void Place(const Qorv::Vector3& at) { mPosition = at; }
    int GetPhysicalState() const override
    {
        return miForcedPhysical >= 0 ? miForcedPhysical : CGameOidAIHuman::GetPhysicalState();
    }
    void Obstruct(float pushYaw)
    {
        mfObstructionYaw = pushYaw;
        muStatusA |= kStatusAObstructed;
    }
    void Unobstruct() { muStatusA = static_cast<uint8_t>(muStatusA & ~kStatusAObstructed); }
    int miForcedPhysical = -1;
};

template <class Base = PhysicsObjectTest>
class AIHumanFixture : public Base
{
protected:
    // Which of the fixture's blocks a placed human is given besides the prop block.
    enum EBlocks : unsigned int
    {
        kPropBlockOnly = 0,
        kWithAIBlock = 1,
        kWithSounds = 2,
        kWithAllBlocks = kWithAIBlock | kWithSounds,
    };

    void SetUp() override
    {
        Base::SetUp();
        muSavedHumanClock = CGameTimer::suGameTimerLowerOrderMilliseconds;
        muSavedHumanRandom = Qorv::gDefaultRandom.GetState();
        DrawNextMeshWith(this->mModel.Get());
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        mBlock.mfMaxHealth = 30.0f;
        mBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
    }
    void TearDown() override
    {
        DestroyHumansAndFigure();
        Qorv::gDefaultRandom.SetSeed(muSavedHumanRandom);
        CGameTimer::suGameTimerLowerOrderMilliseconds = muSavedHumanClock;
        Base::TearDown();
    }

    // The fixture's figure (replacing any earlier one) with these animations.
    template <class Figure = CAnimObjectAIArchetype>
    Figure* MakeFigure(std::initializer_list<const char*> names, unsigned int extra = 32)
    {
        std::unique_ptr<Figure> figure = MakeHumanFigure<Figure>(mAnims, names, extra);
        Figure* made = figure.get();
        mpFigure = std::move(figure);
        return made;
    }
    // An enabled human of the fixture's archetype and figure, named, at the point.
    template <class Human = CGameOidAIHuman>
    Human* PlaceHuman(const char* name, const Qorv::Vector3& at, unsigned int blocks = kWithAllBlocks)
    {
        mArchetype.mpParamBlock = &mBlock;
        mArchetype.mpVisualArchetype = mpFigure.get();
        auto* human = new Human();
        human->SetArchetype(mArchetype);
        human->SetPropParameterBlock(&mBlock);
        if (blocks & kWithAIBlock)
            human->SetAIParameterBlock(&mAI);
        if (blocks & kWithSounds)
            human->SetAISoundsParamBlock(&mSounds);
        human->SetName(name);
        EXPECT_EQ(0u, human->Init());
        human->InitializePosition(at, Qorv::Quat());
        human->Enable();
        mHumans.push_back(human);
        return human;
    }
    // Destroys every human placed so far, then the figure they were drawn by;
    // for suites whose own tear-down must come after both are gone.
    void DestroyHumansAndFigure()
    {
        for (CGameOidAIHuman* human : mHumans)
            CGameObject::DestroyObject(human);
        mHumans.clear();
        CGameObject::PurgeDeadObjects();
        mpFigure.reset();
        mAnims.clear();
    }
    static Qorv::Vector3 PosOf(const CGameOidAIHuman* human)
    {
        Qorv::Vector3 at;
        human->GetProvidedPos(at);
        return at;
    }

    CParamBlockProp mBlock;
    CParamBlockAIHuman mAI;
    CParamBlockHumanSounds mSounds;
    CAIArchetype mArchetype;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    std::vector<CGameOidAIHuman*> mHumans;

private:
    uint32_t muSavedHumanClock = 0;
    uint32_t muSavedHumanRandom = 0;
};

} // namespace QorvTest
