#pragma once
// The wander behaviour, made by CParamBlockBehavior_Wander for one human: it
// runs an A_Wander (kept across stops and starts; each start moves home to
// where the human stands) and never ends by itself. The human's perception
// offers chats through HumanInteract.
#include <cstdint>

#include "game/ai/behaviors/A_Wander.h"
#include "game/ai/behaviors/B_Base.h"

class CGameOidAIHuman;
class CParamBlockBehavior_Wander;

class B_Wander : public B_Base
{
public:
    explicit B_Wander(const CParamBlockBehavior_Wander* block);
    ~B_Wander() override;

    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const CRuntimeTypeInfo* GetClassID() const override;
    void* GetAs(const void* classInfo) override;
    const char* GetDebugText() const override { return "B_Wander"; }

    bool HumanInteract(CGameOidAIHuman* self, CGameOidAIHuman* other, bool asked)
    {
        return mWander.HumanInteract(self, other, asked);
    }
    const CParamBlockBehavior_Wander* GetBlock() const { return mpBlock; }
    A_Wander& GetAction() { return mWander; }

    static CRuntimeTypeInfo s_ClassInfo;

private:
    const CParamBlockBehavior_Wander* mpBlock; // not owned; outlives the behaviour's runs
    A_Wander mWander;
};
