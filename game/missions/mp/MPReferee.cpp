/*
 * Referees a two-player round: it keeps scores, runs the clock, decides the outcome and reports it
 * to a Lua callback. StartRound arms the clock, and GameRunUpdate then adds beacon points,
 * refreshes the score texts and ends the round when time is up or an end was forced. Deaths and
 * beacon captures add points from outside while a round runs, and the co-operative defend zone can
 * force the end through its leave event. All of this shares the single sState. It refers to level
 * objects, so OnLevelFlush has to run when a level goes.
 */
#include "game/missions/mp/MPReferee.h"
#include "game/missions/mp/MPRefereeState.h"

#include <cstdio>
#include <cstring>

#include "engine/core/memory/Memory.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/hud/CHudText.h"
#include "framework/hud/CHudTimer.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/script/Lua.h"
#include "game/missions/mp/CMPBeacon.h"
#include "game/state/QexScriptContext.h"
#include "game/actors/CGameOid.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/CPlayerRespawnManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CGameOidProp.h"
#include "game/actors/DamageTypes.h"
#include "game/bosses/cars/CGameOidAITank.h"
#include "platform/Log.h"

namespace MPRefereeState {

namespace {

Qorv::Memory::Token sRespawnListToken(Qorv::Memory::kPermanent, "MPReferee", Qorv::Memory::kCategoryNone, 0);

SState sState;

// Guards the per-player arrays and the bit shifts of the defend-zone mask; an id of -1, meaning no
// player, fails it.
bool validPlayer(int player)
{
    return player >= 0 && player < MPReferee::kMaxPlayers;
}

// The player's own on-foot alien when the player plays on this machine.
CGameOidZeth* playerZeth(int player)
{
    if (player < 0 || player >= NumPlayers())
        return nullptr;
    CPlayer* entry = CPlayerManager::smapPlayerList[player];
    auto* local = entry ? static_cast<CLocalPlayer*>(entry->GetAs(&CLocalPlayer::s_ClassInfo)) : nullptr;
    return local ? local->GetZeth() : nullptr;
}

// Gives null for an owner of another class, which is how the zone handlers ignore anything that is
// not such an alien.
CGameOidZeth* zethOf(CRigidBodyOwner* owner)
{
    return owner ? static_cast<CGameOidZeth*>(owner->GetAs(&CGameOidZeth::s_ClassInfo)) : nullptr;
}

// Frees the array only, not the points it lists. Clearing the pointer and both counts makes a
// repeated call harmless and leaves an empty list for SelectNearestRespawnPoint.
void freeRespawnPoints()
{
    if (sState.mapRespawnPoints)
        Qorv::Memory::Free(sState.mapRespawnPoints);
    sState.mapRespawnPoints = nullptr;
    sState.miRespawnCount = 0;
    sState.miRespawnCapacity = 0;
}

void notifyDefendZone(int player)
{
    if (!sState.mbCoopMode || sState.macDefendZoneCallback[0] == '\0')
        return;
    // Only player id 0 is looked for as the other player: player 1's own
    // notices always name nobody.
    int other = -1;
    if (player != 0 && (sState.muPlayersInDefendZone & 1u))
        other = 1;
    // The handlers change the mask before calling, so this reads the new state. When player id 1
    // enters with id 0 already inside, the callback gets 2, 1, 1; when id 1 leaves again it gets
    // 2, 0, 1. Player numbers are one-based for Lua, and -1 stands for nobody.
    const bool inside = (sState.muPlayersInDefendZone & (1u << player)) != 0;
    const Lua::SArg args[3] = {Lua::SArg::Number(static_cast<float>(player + 1)),
                               Lua::SArg::Number(inside ? 1.0f : 0.0f),
                               Lua::SArg::Number(static_cast<float>(other))};
    Lua::CallWithArgs(sState.macDefendZoneCallback, args, 3);
}

void onDefendZoneEnter(Qorv::Event& event, void*)
{
    CGameOidZeth* zeth = zethOf(static_cast<CTriggerEvent&>(event).mpBodyOwner);
    // An alien of no player (id -1) has no bit to set.
    if (!zeth || zeth->GetHealth() <= 0.0f || !validPlayer(zeth->GetPlayerId()))
        return;
    const int player = zeth->GetPlayerId();
    sState.muPlayersInDefendZone |= 1u << player;
    notifyDefendZone(player);
}

// Health is not tested here, unlike on entry: an alien that died inside must still lose its bit,
// or the zone would never count as empty.
void onDefendZoneLeave(Qorv::Event& event, void*)
{
    CGameOidZeth* zeth = zethOf(static_cast<CTriggerEvent&>(event).mpBodyOwner);
    if (!zeth || !validPlayer(zeth->GetPlayerId()))
        return;
    const int player = zeth->GetPlayerId();
    sState.muPlayersInDefendZone &= ~(1u << player);
    notifyDefendZone(player);
    // Only the last player out forces the end: the mask goes from 3 to 2 when id 0 leaves, which
    // changes nothing, and from 2 to 0 when id 1 follows. The handler just leaves a request in the
    // state; GameRunUpdate carries it out.
    if (sState.mbCoopMode && sState.muPlayersInDefendZone == 0)
    {
        sState.mbRoundEndForced = true;
        sState.miForcedOutcome = -1;
    }
}

void leaveDefendZone()
{
    if (CTriggerZone* zone = sState.mDefendZone.GetPointer())
    {
        // Function and context must be the same as those given to RegisterForEvent in
        // SetCoopDefendZone for the handlers to be found.
        Qorv::UnregisterForEvent(zone->GetEnterEventID(), onDefendZoneEnter, nullptr);
        Qorv::UnregisterForEvent(zone->GetLeaveEventID(), onDefendZoneLeave, nullptr);
    }
    // Done even without a zone, so the mask never carries players over into the next zone.
    sState.mDefendZone.SetPointer(nullptr);
    sState.muPlayersInDefendZone = 0;
}

void addScore(int player, float points)
{
    // Callers may pass a killer or owner that is no player; such points are dropped. Points may be
    // negative.
    if (validPlayer(player))
        sState.mafScores[player] += points;
}

// Calls the round-end callback for each player with the outcome, on behalf of
// that player's alien when it plays here.
void tellOutcome(int player, int outcome)
{
    // Stored before the callback runs, so a script that asks for the outcome, or starts the report
    // that reads it, already gets this round's value.
    sState.maiOutcomes[player] = outcome;
    CGameOidZeth* zeth = playerZeth(player);
    // Only a bracket that was opened is closed: a lone release would close
    // a caller's bracket.
    if (zeth)
        LuaLibQex::SetContextualZeth(zeth);
    Lua::CallFunction(sState.macRoundEndCallback, player + 1, outcome);
    if (zeth)
        LuaLibQex::SetContextualZeth(nullptr);
}

void endRound(bool forced)
{
    if (CHudTimer* timer = sState.mRoundTimer.GetPointer())
    {
        // A forced end stops the clock with the remaining time left on it. An end by time sets it
        // to exactly 0, since the last step may have gone below.
        timer->Stop();
        if (!forced)
            timer->Reset(0.0f);
    }
    else if (!forced)
        sState.mfManualRoundTimer = 0.0f;
    // Has to be read before the two forced fields are cleared below.
    const int outcome = forced ? sState.miForcedOutcome : sState.miTimerElapseOutcome;
    sState.mbRoundEndForced = false;
    sState.miForcedOutcome = 0;
    Qorv::Log::Info("MPReferee", "round over, scores %d %d", static_cast<int>(sState.mafScores[0]),
                    static_cast<int>(sState.mafScores[1]));

    const bool callback = sState.macRoundEndCallback[0] != '\0';
    const int players = NumPlayers();
    if (sState.mbCoopMode)
    {
        // Co-operative players share one result, so the callback runs once, with -1 in place of a
        // player number.
        if (callback)
            Lua::CallFunction(sState.macRoundEndCallback, -1, outcome);
    }
    else if (outcome >= 1)
    {
        // A positive outcome is the winner's one-based number and overrides the scores: with
        // outcome 2, player index 0 is told -1 and index 1 is told 1.
        if (callback)
            for (int p = 0; p < players; ++p)
                tellOutcome(p, p == outcome - 1 ? 1 : -1);
    }
    else
    {
        // Truncated scores; the best starts at 0, so a negative score is never best.
        int truncated[MPReferee::kMaxPlayers] = {0, 0};
        int best = 0;
        for (int p = 0; p < players; ++p)
        {
            truncated[p] = static_cast<int>(sState.mafScores[p]);
            if (truncated[p] > best)
                best = truncated[p];
        }
        // Counts how many share the best score, which separates a win from a tie. Scores 12.9 and
        // 12.2 both truncate to 12, so the count is 2 and both are told 0. Scores 12.9 and 11.9
        // give 1 and -1. Scores -3 and -4 leave the best at 0 with a count of 0, so both are told
        // -1.
        int count = 0;
        for (int p = 0; p < players; ++p)
            if (truncated[p] == best)
                ++count;
        if (callback)
            for (int p = 0; p < players; ++p)
                tellOutcome(p, truncated[p] != best ? -1 : (count <= 1 ? 1 : 0));
    }
    // Cleared last, so IsRoundRunning still answers true inside the round-end callbacks.
    sState.mbRoundRunning = false;
}

} // namespace

SState& Get()
{
    return sState;
}

// Clamped to 0..kMaxPlayers because the result bounds loops over the per-player arrays.
int NumPlayers()
{
    const int players = CPlayerManager::smiNumPlayers;
    return players < 0 ? 0 : (players > MPReferee::kMaxPlayers ? MPReferee::kMaxPlayers : players);
}

// A null name becomes empty, which turns the callback off wherever its first character is tested.
// Longer names are cut at kMaxCallbackLength.
void SetCallbackName(char (&out)[MPReferee::kMaxCallbackLength + 1], const char* name)
{
    std::snprintf(out, sizeof out, "%s", name ? name : "");
}

// Depends on the mode and the player count, so both must be set before the call. In co-operative
// mode 0 becomes -1, as there are no scores to compare. Otherwise 0 means that scores decide: with
// two players -1 becomes 0, 2 stays as the second player's win, and 3 becomes 1.
void NormaliseElapseOutcome()
{
    int& outcome = sState.miTimerElapseOutcome;
    if (sState.mbCoopMode)
    {
        if (outcome == 0)
            outcome = -1;
        return;
    }
    if (outcome < 0)
        outcome = 0;
    else if (outcome > CPlayerManager::smiNumPlayers)
        outcome = 1;
}

// Uses the HUD timer when one is set and the manual countdown otherwise; GameRunUpdate makes the
// same choice. Scores are not cleared here, so points from before the call stay in the total.
void StartRound()
{
    if (CHudTimer* timer = sState.mRoundTimer.GetPointer())
    {
        timer->Enable();
        timer->Reset(static_cast<float>(sState.miRoundDuration));
        timer->SetWarningTime(static_cast<float>(sState.miRoundWarningTime));
        timer->Start(true);
    }
    else
        sState.mfManualRoundTimer = static_cast<float>(sState.miRoundDuration);
    sState.mbRoundRunning = true;
    for (int p = 0; p < MPReferee::kMaxPlayers; ++p)
    {
        sState.maiOutcomes[p] = 0;
        // Differs from a fresh score of 0, so the next update writes the text even though nobody
        // has scored yet.
        sState.mafLastShownScores[p] = -1.0f;
    }
}

void SetCoopDefendZone(CTriggerZone* zone)
{
    // Leaving the old zone first keeps the handlers registered on one zone at a time and starts
    // the new one with an empty mask. A null zone therefore just ends the defence.
    leaveDefendZone();
    if (!zone)
        return;
    sState.mDefendZone.SetPointer(zone);
    zone->Enable();
    Qorv::RegisterForEvent(zone->GetEnterEventID(), onDefendZoneEnter, nullptr);
    Qorv::RegisterForEvent(zone->GetLeaveEventID(), onDefendZoneLeave, nullptr);
}

// Replaces the whole list; a null or empty group, or a failed allocation, leaves it empty. The
// array is sized for the full group but filled only with members of the right class, so five
// members of which two are something else give capacity 5 and count 3.
void SetRespawnPoints(CObGroup* group)
{
    freeRespawnPoints();
    const int capacity = group ? group->GetNumInGroup() : 0;
    if (capacity <= 0)
        return;
    auto* points = static_cast<CPlacedLocatable**>(
        Qorv::Memory::Malloc(sizeof(CPlacedLocatable*) * static_cast<unsigned long>(capacity), &sRespawnListToken,
                             Qorv::Memory::ObjectAlignment<CPlacedLocatable*>()));
    if (!points)
    {
        Qorv::Log::Warning("MPReferee", "no memory for %d respawn points", capacity);
        return;
    }
    sState.mapRespawnPoints = points;
    sState.miRespawnCapacity = capacity;
    using Members = CGroup::MemberList;
    // Starts from a count of 0, set by freeRespawnPoints above. The capacity test keeps the writes
    // inside the array whatever the length of the member list.
    for (Members::Node* node = group->GetMembers().GetHead(); node && sState.miRespawnCount < capacity;
         node = Members::GetNext(node))
    {
        CGameObject* member = node->data;
        auto* point =
            member ? static_cast<CPlacedLocatable*>(member->GetAs(&CPlacedLocatable::s_ClassInfo)) : nullptr;
        if (point)
            points[sState.miRespawnCount++] = point;
    }
}

CPlacedLocatable* SelectNearestRespawnPoint()
{
    CGameOid* contextual = LuaLibQex::GetContextualZeth();
    CGameOidZeth* subject =
        contextual ? static_cast<CGameOidZeth*>(contextual->GetAs(&CGameOidZeth::s_ClassInfo)) : nullptr;
    // With no alien set as the script's context, the first local player's is used instead.
    if (!subject)
    {
        const CLocalPlayer* first = CPlayerManager::GetLocalPlayer(0);
        subject = first ? first->GetZeth() : nullptr;
    }
    if (!subject)
        return nullptr;
    Qorv::Vector3 here;
    subject->GetProvidedPos(here);

    Qorv::Vector3 other(0.0f, 0.0f, 0.0f);
    for (int p = 0; p < NumPlayers(); ++p)
    {
        CPlayer* entry = CPlayerManager::smapPlayerList[p];
        auto* local = entry ? static_cast<CLocalPlayer*>(entry->GetAs(&CLocalPlayer::s_ClassInfo)) : nullptr;
        // Takes the first player in the list whose alien is not the subject; respawn points close
        // to that player are ruled out below.
        if (local && local->GetZeth() != subject)
        {
            other = local->GetCharacterPos();
            break;
        }
    }

    const uint32_t now = CGameTimer::GetMilliseconds();
    // Unsigned subtraction stays right when the millisecond counter wraps: a start of 0xFFFFFF00
    // and a now of 0x100 differ by 0x200, that is 512 ms.
    const bool holdLast = now - sState.muRespawnTimerStart < sState.muRespawnTimerDuration;
    CPlacedLocatable* chosen = nullptr;
    float chosenDistanceSq = 0.0f;
    for (int i = 0; i < sState.miRespawnCount; ++i)
    {
        CPlacedLocatable* point = sState.mapRespawnPoints[i];
        // While the hold lasts the previous choice is skipped, so two quick respawns do not share
        // a point. If it is the only candidate, the search finds nothing and returns null.
        if (point == sState.mpLastRespawnPoint && holdLast)
            continue;
        Qorv::Vector3 at;
        point->GetProvidedPos(at);
        // Both sides are squared, which spares the root; a point exactly on the limit is excluded
        // as well.
        if (Qorv::Dot(at - other, at - other) <= kRespawnExclusionSq)
            continue;
        const float distanceSq = Qorv::Dot(at - here, at - here);
        // The strict comparison keeps the earlier point in the list when two are equally near.
        if (!chosen || distanceSq < chosenDistanceSq)
        {
            chosen = point;
            chosenDistanceSq = distanceSq;
        }
    }
    if (!chosen)
        return nullptr;
    // Reached only after a successful search, so a failed one neither restarts the hold nor
    // changes the remembered point.
    sState.mpLastRespawnPoint = chosen;
    sState.muRespawnTimerStart = now;
    if (CPlayerRespawnManager* respawns = CPlayerRespawnManager::Instance())
        respawns->SetRespawnPoint(subject->GetPlayerId(), CPlayer::kAvatarModeZeth, chosen);
    return chosen;
}

// Returns the address of the entry inside sState, so the caller can read or set the points through
// it. The name must match exactly, case included; an unknown or null name gives null.
int* KillPoints(const char* className)
{
    static const struct
    {
        const char* mpName;
        EKillClass meClass;
    } kClasses[] = {{"civilian", kKillCivilian},
                    {"local heat", kKillLocalHeat},
                    {"military", kKillMilitary},
                    {"military vehicles", kKillMilitaryVehicle},
                    {"elite heat", kKillEliteHeat}};
    if (!className)
        return nullptr;
    for (const auto& entry : kClasses)
        if (std::strcmp(entry.mpName, className) == 0)
            return &sState.maiKillPoints[entry.meClass];
    return nullptr;
}

// Everything back to its start-up value; the respawn list is freed.
void Reset()
{
    // Comes first because the handlers can only be unregistered while the zone is still
    // referenced.
    leaveDefendZone();
    freeRespawnPoints();
    for (auto& text : sState.maScoreTexts)
        text.SetPointer(nullptr);
    sState.mRoundTimer.SetPointer(nullptr);
    SState& s = sState;
    for (int p = 0; p < MPReferee::kMaxPlayers; ++p)
    {
        s.mafScores[p] = 0.0f;
        s.mafLastShownScores[p] = -1.0f;
        s.maiOutcomes[p] = 0;
    }
    s.mbRoundRunning = false;
    s.miRoundDuration = 60;
    s.miRoundWarningTime = 10;
    s.mfManualRoundTimer = 60.0f;
    s.miTimerElapseOutcome = 0;
    s.mbRoundEndForced = false;
    s.miForcedOutcome = 0;
    s.macRoundEndCallback[0] = '\0';
    s.mbCoopMode = false;
    s.macDefendZoneCallback[0] = '\0';
    for (int& points : s.maiKillPoints)
        points = 0;
    s.miPlayerKillPoints = 0;
    s.miDeathPoints = 0;
    s.mpLastRespawnPoint = nullptr;
    s.muRespawnTimerStart = 0;
    s.muRespawnTimerDuration = kRespawnPointHoldMs;
    s.miDifficulty = 0;
    s.miTimeIndex = 0;
}

} // namespace MPRefereeState

using MPRefereeState::sState;

namespace {

// Turns a designer type into an index for maiKillPoints, or -1 for types that earn nothing;
// callers have to test for -1 before indexing. Several types share a class, so types 3, 5, 8 and
// 11 all pay the same points.
int designerTypeKillClass(int32_t designerType)
{
    using namespace MPRefereeState;
    switch (designerType)
    {
    case 1: // "Type_RollerGirl"
    case 7: // "Type_RozoraCrew"
        return kKillEliteHeat;
    case 2:  // "Type_Civilian"
    case 12: // "Type_ResortStaff"
        return kKillCivilian;
    case 3:  // "Type_Radical"
    case 5:  // "Type_Police"
    case 8:  // "Type_Farmer"
    case 11: // "Type_Pirates"
        return kKillLocalHeat;
    case 6:  // "Type_Soldier"
    case 10: // "Type_DavivBeige"
        return kKillMilitary;
    default: // none, "Type_Vantari", "Type_Bomb" and unknown types
        return -1;
    }
}

} // namespace

// Clears scores, score texts and outcomes and restores the hold time. Round settings, callback
// names and kill points keep their values; Reset is what returns those to their defaults.
void MPReferee::Init()
{
    Qorv::CallTrace::Record("MPReferee::Init");
    if (spFunctions)
        Lua::LoadLib(spFunctions, "mp");
    for (int p = 0; p < kMaxPlayers; ++p)
    {
        sState.mafScores[p] = 0.0f;
        sState.maScoreTexts[p].SetPointer(nullptr);
        sState.maiOutcomes[p] = 0;
    }
    sState.muRespawnTimerDuration = MPRefereeState::kRespawnPointHoldMs;
}

void MPReferee::Shutdown()
{
    Qorv::CallTrace::Record("MPReferee::Shutdown");
    MPRefereeState::freeRespawnPoints();
}

void MPReferee::OnLevelFlush()
{
    Qorv::CallTrace::Record("MPReferee::OnLevelFlush");
    CMPBeacon::OnLevelFlush();
    // The level's objects go with it: no respawn point, zone or text may be
    // used after the flush.
    MPRefereeState::freeRespawnPoints();
    // Besides dangling, an old address could match a point of the next level and hold that one
    // back.
    sState.mpLastRespawnPoint = nullptr;
    MPRefereeState::leaveDefendZone();
}

// The order matters: points for this step are added first, then the texts are refreshed, then the
// end is checked, so the last step's points are displayed and count towards the outcome.
void MPReferee::GameRunUpdate(float dt)
{
    Qorv::CallTrace::Record("MPReferee::GameRunUpdate");
    if (sState.mbRoundRunning)
        for (const CMPBeacon* beacon = CMPBeacon::GetFirst(); beacon; beacon = beacon->GetNext())
        {
            const int owner = beacon->GetOwner();
            // A neutral beacon has a negative owner and pays nobody; a disabled one pays nothing
            // even when owned.
            if (beacon->IsEnabled() && owner >= 0)
                MPRefereeState::addScore(owner, dt * beacon->GetPointsPerSecond());
        }

    for (int i = 0; i < CPlayerManager::kMaxLocalPlayers; ++i)
    {
        const CLocalPlayer* local = CPlayerManager::GetLocalPlayer(i);
        const int player = local ? local->GetPlayerId() : -1;
        if (!MPRefereeState::validPlayer(player))
            continue;
        const float score = sState.mafScores[player];
        // Texts are rewritten only when the score has changed. This part runs without a round too,
        // so a score changed between rounds still reaches the screen.
        if (score == sState.mafLastShownScores[i])
            continue;
        if (CHudText* text = sState.maScoreTexts[i].GetPointer())
        {
            char digits[16];
            // Truncates as endRound does, so 7.9 reads as 7 and the displayed numbers are the ones
            // that are compared.
            std::snprintf(digits, sizeof digits, "%d", static_cast<int>(score));
            text->SetTextNumeric(digits);
        }
        sState.mafLastShownScores[i] = score;
    }

    if (!sState.mbRoundRunning)
        return;
    // A forced end skips the clock entirely, and the flag is passed on so that endRound picks the
    // forced outcome.
    const bool forced = sState.mbRoundEndForced;
    bool over = forced;
    if (!over)
    {
        // The HUD timer counts by itself and is only read here; the manual countdown has to be
        // advanced by dt.
        if (const CHudTimer* timer = sState.mRoundTimer.GetPointer())
            over = timer->GetTime() <= 0.0f;
        else
        {
            sState.mfManualRoundTimer -= dt;
            over = sState.mfManualRoundTimer <= 0.0f;
        }
    }
    if (over)
        MPRefereeState::endRound(forced);
}

void MPReferee::ReportGameOidDying(CGameOid* victim, EInflictorType inflictor)
{
    Qorv::CallTrace::Record("MPReferee::ReportGameOidDying");
    if (!sState.mbRoundRunning || !victim)
        return;
    // A non-negative inflictor value is used directly as the killer's player index; a negative one
    // means that no player did it.
    const int killer = static_cast<int>(inflictor);
    if (auto* avatar = static_cast<CGameOidAvatar*>(victim->GetAs(&CGameOidAvatar::s_ClassInfo)))
    {
        // An avatar no player controls (id -1) names no score entry.
        const int player = avatar->GetPlayerId();
        if (!MPRefereeState::validPlayer(player))
            return;
        // Death points are added as they are, so a penalty has to be a negative number. With death
        // points -5 and player-kill points 10, player 0 killed by player 1 gets -5 and player 1
        // gets 10.
        sState.mafScores[player] += static_cast<float>(sState.miDeathPoints);
        if (killer >= 0)
            MPRefereeState::addScore(killer, static_cast<float>(sState.miPlayerKillPoints));
        return;
    }
    // Unlike an avatar's death, any other death only concerns the killer, so without one there is
    // nothing to score.
    if (killer < 0)
        return;
    int killClass = -1;
    // Tested before the prop class, so a tank is paid as a military vehicle whatever designer type
    // it might carry.
    if (victim->GetAs(&CGameOidAITank::s_ClassInfo))
        killClass = MPRefereeState::kKillMilitaryVehicle;
    else if (auto* prop = static_cast<CGameOidProp*>(victim->GetAs(&CGameOidProp::s_ClassInfo)))
        killClass = designerTypeKillClass(prop->GetDesignerType());
    if (killClass >= 0)
        MPRefereeState::addScore(killer, static_cast<float>(sState.maiKillPoints[killClass]));
}

namespace {

// Actors are below the referee: they report their deaths through this.
[[maybe_unused]] const bool sbDeathReportHook = (CGameOid::SetDeathReportHook(&MPReferee::ReportGameOidDying), true);

} // namespace

// Moves the ownership points from the old owner to the new one. With 10 points, a change from 0 to
// 1 takes 10 from player 0 and gives 10 to player 1, while a change from neutral (-1) to 0 only
// gives. Changes outside a round do not count.
void MPReferee::ReportMPBeaconChangedOwnership(const CMPBeacon* beacon, int oldOwner, int newOwner)
{
    if (!sState.mbRoundRunning || !beacon)
        return;
    const float points = beacon->GetOwnershipPoints();
    if (oldOwner >= 0)
        MPRefereeState::addScore(oldOwner, -points);
    if (newOwner >= 0)
        MPRefereeState::addScore(newOwner, points);
}

// The value 0 is ambiguous: it stands for a tie, for a round not yet decided since StartRound, and
// for an invalid player.
int MPReferee::GetPlayerOutcome(int player)
{
    return MPRefereeState::validPlayer(player) ? sState.maiOutcomes[player] : 0;
}

float MPReferee::GetPlayerScore(int player)
{
    return MPRefereeState::validPlayer(player) ? sState.mafScores[player] : 0.0f;
}

bool MPReferee::IsRoundRunning()
{
    return sState.mbRoundRunning;
}

void MPReferee::ResetForTests()
{
    MPRefereeState::Reset();
}
