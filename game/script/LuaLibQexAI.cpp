// The "qex" functions through which scripts direct AI actors (their tuning,
// default, combat and custom behaviours, following, forced targets, fear and
// hypnosis) and command AI vehicles and bosses. An actor or vehicle that a
// name does not find does nothing; a missing required argument is a script
// error, as is a number that is not a number where a time or an amount is
// stored.
#include "game/script/LuaLibQexRows.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>

#include "engine/core/math/Vector3.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CGroup.h"
#include "framework/object/CLocatable.h"
#include "game/ai/CGameOidAI.h"
#include "game/bosses/CGameOidAIMech.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/behaviors/B_Follow.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Follow.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/actors/CGameOid.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/CGameOidAIScooter.h"
#include "game/bosses/cars/CGameOidAITank.h"

namespace LuaLibQexRows {

namespace {

constexpr float kDefaultFearBombAmount = 1000.0f;

CGameOidAI* aiOf(CGameObject* object)
{
    return object ? static_cast<CGameOidAI*>(object->GetAs(&CGameOidAI::s_ClassInfo)) : nullptr;
}

// The actor's default behaviour from the block, and no custom behaviour left
// to resume.
void aiSetBaseBehavior(CGameOidAI& ai, CParamBlockBehavior_Base* block)
{
    ai.SetDefaultBehavior(block);
    ai.GotoCustomBehavior(nullptr);
}

// A required AI and a required behaviour block (any kind).
CGameOidAI* aiAndBlock(lua_State* state, const char* name, int required, CParamBlockBehavior*& block)
{
    const void* tags[] = {&CGameOidAI::s_ClassInfo, &CParamBlockBehavior::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, name, required, 2, tags, args);
    block = static_cast<CParamBlockBehavior*>(args[1]);
    return static_cast<CGameOidAI*>(args[0]);
}

} // namespace

// The block is the actor's tuning from now on; no block, no change.
int qexUserSetAiParams(lua_State* state)
{
    const void* tags[] = {&CGameOidAI::s_ClassInfo, &CParamBlockAI_Base::s_ClassInfo};
    void* args[2];
    getArguments(state, "user_set_ai_params", 0, 2, tags, args);
    auto* ai = static_cast<CGameOidAI*>(args[0]);
    if (ai && args[1])
        ai->SetAIParameterBlock(static_cast<const CParamBlockAI_Base*>(args[1]));
    return 0;
}

// A heard scare at the locatable: every local AI near it takes the amount
// (1000 when left out), less with distance, and flees even when held in its
// default behaviour.
int qexFearBomb(lua_State* state)
{
    const void* tags[] = {&CLocatable::s_ClassInfo, LuaArgType_FLOAT};
    void* args[2];
    getRequiredArguments(state, "fear_bomb", 1, 2, tags, args);
    const float amount = LuaArgFloat(args[1], kDefaultFearBombAmount);
    if (std::isnan(amount))
        return luaL_error(state, "fear_bomb: the amount is not a number");
    const auto* locatable = static_cast<CLocatable*>(args[0]);
    if (!locatable)
        return 0;
    Qorv::Vector3 position;
    locatable->GetProvidedPos(position);
    CGameOidAI::InstantaneousScaryObject(position, amount, false, nullptr, 1.0f, true);
    return 0;
}

// The actor follows the object (nil: nobody) by the block, as its custom
// behaviour; the behaviour lives while the actor holds it.
int qexAiFollow(lua_State* state)
{
    const void* tags[] = {&CGameOidAI::s_ClassInfo, &CParamBlockBehavior_Follow::s_ClassInfo, &CGameOid::s_ClassInfo};
    void* args[3];
    getRequiredArguments(state, "ai_follow", 1, 3, tags, args);
    auto* ai = static_cast<CGameOidAI*>(args[0]);
    if (!ai)
        return 0;
    auto* follow = new B_Follow(static_cast<const CParamBlockBehavior_Follow*>(args[1]));
    if (!follow)
        return 0;
    follow->SetFollowedGameOid(static_cast<CGameOid*>(args[2]));
    ai->GotoCustomBehavior(follow);
    follow->Release(); // the creator's
    return 0;
}

int qexSetBaseBehavior(lua_State* state)
{
    const void* tags[] = {&CGameOidAI::s_ClassInfo, &CParamBlockBehavior_Base::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, "set_base_behavior", 1, 2, tags, args);
    if (auto* ai = static_cast<CGameOidAI*>(args[0]))
        aiSetBaseBehavior(*ai, static_cast<CParamBlockBehavior_Base*>(args[1]));
    return 0;
}

// One block for all three combat slots, so they share one behaviour.
int qexSetAttackBehavior(lua_State* state)
{
    CParamBlockBehavior* block = nullptr;
    if (CGameOidAI* ai = aiAndBlock(state, "set_attack_behavior", 1, block))
        ai->SetCombatBehaviors(block, block, block);
    return 0;
}

int qexSetBaseBehaviorGroup(lua_State* state)
{
    const void* tags[] = {&CGroup::s_ClassInfo, &CParamBlockBehavior_Base::s_ClassInfo};
    void* args[2];
    getArguments(state, "set_base_behavior_group", 0, 2, tags, args);
    const auto* group = static_cast<CGroup*>(args[0]);
    if (!group)
        return 0;
    auto* block = static_cast<CParamBlockBehavior_Base*>(args[1]);
    for (const CGroup::MemberList::Node* node = group->GetMembers().GetHead(); node;
         node = CGroup::MemberList::GetNext(node))
        if (CGameOidAI* ai = aiOf(node->data))
            aiSetBaseBehavior(*ai, block);
    return 0;
}

namespace {

// An AI actor takes the block's behaviour as its custom one; a vehicle as
// what drives it from its next update. A block that names nothing changes nothing.
void pushBehavior(CGameObject* object, CParamBlockBehavior* block)
{
    if (!object || !block)
        return;
    if (auto* car = static_cast<CGameOidAICar*>(object->GetAs(&CGameOidAICar::s_ClassInfo)))
        car->PushDrivingBlock(block);
    else if (CGameOidAI* ai = aiOf(object))
        ai->GotoCustomBehaviorParams(block);
}

} // namespace

int qexPushBehavior(lua_State* state)
{
    const void* tags[] = {&CGameObject::s_ClassInfo, &CParamBlockBehavior::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, "push_behavior", 2, 2, tags, args);
    pushBehavior(static_cast<CGameObject*>(args[0]), static_cast<CParamBlockBehavior*>(args[1]));
    return 0;
}

int qexPushBehaviorGroup(lua_State* state)
{
    const void* tags[] = {&CGroup::s_ClassInfo, &CParamBlockBehavior::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, "push_behavior_group", 2, 2, tags, args);
    const auto* group = static_cast<CGroup*>(args[0]);
    auto* block = static_cast<CParamBlockBehavior*>(args[1]);
    if (!group || !block)
        return 0;
    for (const CGroup::MemberList::Node* node = group->GetMembers().GetHead(); node;
         node = CGroup::MemberList::GetNext(node))
        pushBehavior(node->data, block);
    return 0;
}

int qexSetOverrideHypnosisBehavior(lua_State* state)
{
    const void* tags[] = {&CGameOidAIHuman::s_ClassInfo, &CParamBlockBehavior::s_ClassInfo};
    void* args[2];
    getRequiredArguments(state, "set_override_hypnosis_behavior", 2, 2, tags, args);
    auto* human = static_cast<CGameOidAIHuman*>(args[0]);
    auto* block = static_cast<CParamBlockBehavior*>(args[1]);
    if (human && block)
        human->SetOverrideHypnosisBehavior(block);
    return 0;
}

// The object becomes the actor's forced target (fled from in the mech when
// the flag says so); no object gives the actor its own perception back.
int qexSetOverrideHostile(lua_State* state)
{
    const void* tags[] = {&CGameOidAI::s_ClassInfo, &CGameOid::s_ClassInfo, LuaArgType_BOOL};
    void* args[3];
    getRequiredArguments(state, "set_override_hostile", 1, 3, tags, args);
    if (auto* ai = static_cast<CGameOidAI*>(args[0]))
        ai->SetOverrideHostile(static_cast<CGameOid*>(args[1]), LuaArgBool(args[2]));
    return 0;
}

// Whether the actor is hypnotised; no result without an actor.
int qexIsHypnotized(lua_State* state)
{
    const CGameOidAI* ai = getOnlyObjectArgument<CGameOidAI>(state, "is_hypnotized");
    if (!ai)
        return 0;
    lua_pushboolean(state, ai->IsHypnotized() ? 1 : 0);
    return 1;
}

int qexTankEnableWeapons(lua_State* state)
{
    const void* tags[] = {&CGameOidAITank::s_ClassInfo, LuaArgType_BOOL, LuaArgType_BOOL};
    void* args[3];
    getRequiredArguments(state, "tank_enable_weapons", 3, 3, tags, args);
    if (auto* tank = static_cast<CGameOidAITank*>(args[0]))
    {
        tank->EnableWeapon(LuaArgBool(args[1]));
        tank->EnableSecondaryWeapon(LuaArgBool(args[2]));
    }
    return 0;
}

int qexMechSetTauntDelays(lua_State* state)
{
    const void* tags[] = {&CGameOidAIMech::s_ClassInfo, LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[3];
    getRequiredArguments(state, "mech_set_taunt_delays", 3, 3, tags, args);
    const float minimum = LuaArgFloat(args[1]);
    const float maximum = LuaArgFloat(args[2]);
    if (std::isnan(minimum) || std::isnan(maximum))
        return luaL_error(state, "mech_set_taunt_delays: a delay is not a number");
    if (auto* mech = static_cast<CGameOidAIMech*>(args[0]))
        mech->SetTauntDelays(minimum, maximum);
    return 0;
}

int qexScooterPlayThrowAnim(lua_State* state)
{
    if (auto* scooter = getOnlyObjectArgument<CGameOidAIScooter>(state, "scooter_play_throw_anim"))
        scooter->PlayThrowAnimation();
    return 0;
}

int qexDropoffPassengers(lua_State* state)
{
    if (auto* car = getOnlyObjectArgument<CGameOidAICar>(state, "dropoff_passengers"))
        car->AIDesireSpawnPassengers();
    return 0;
}

// Only the first four characters count: "show" and "hide", and anything else
// (also "none") the default.
int qexSetPassengerOverride(lua_State* state)
{
    const void* tags[] = {&CGameOidAICar::s_ClassInfo, LuaArgType_STRING};
    void* args[2];
    getRequiredArguments(state, "set_passenger_override", 2, 2, tags, args);
    auto* car = static_cast<CGameOidAICar*>(args[0]);
    if (!car)
        return 0;
    const char* text = LuaArgText(args[1]);
    CGameOidAICar::EPassengerOverride value = CGameOidAICar::kPassengersDefault;
    if (std::strncmp(text, "show", 4) == 0)
        value = CGameOidAICar::kPassengersShown;
    else if (std::strncmp(text, "hide", 4) == 0)
        value = CGameOidAICar::kPassengersHidden;
    car->SetPassengersOverride(value);
    return 0;
}

} // namespace LuaLibQexRows
