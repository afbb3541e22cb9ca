/*
 * Holds the local player, while the avatar has the Zeth type, to a band of distances from a
 * target, and calls a script function when a clock runs out. Each update picks a good, far or
 * close state from the squared distance, lets that state drive two clocks and the HUD, then tests
 * both clocks against one limit. SetTargetGameOidAI has to supply the target, as updates do
 * nothing without one. Enemy shots arrive through a static hook and spCurrent, the leash enabled
 * last, and wait in a flag for the next update.
 */
#include "game/world/CZethProximityLeash.h"

#include <cstdio>

#include "engine/core/math/Vector3.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/media/CConversation.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/update/CUpdateManager.h"
#include "framework/windows/CTextWindow.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/hud/CQEXHud.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/actors/CGameOid.h"

QORV_DEFINE_RUNTIME_CLASS(CZethProximityLeash)
QORV_REGISTER_PLACEABLE_FACTORY(CZethProximityLeash)
QORV_REGISTER_PROPERTY_LIST(CZethProximityLeash)

CZethProximityLeash* CZethProximityLeash::spCurrent = nullptr;
// Goes up with each enable and down with each disable, but never below zero.
int CZethProximityLeash::siEnabledCount = 0;

namespace {

// Half the range of a 32-bit millisecond count. A stamp set this far back makes the first unsigned
// "now - stamp" huge, so a new leash charges its first penalty at once and shows no back-in-range
// message.
constexpr uint32_t kLongAgo = 0x80000000u;
// The largest float below 2^32.
constexpr float kFarCountdownMax = 4294967040.0f;

void CallIfNamed(const char* function)
{
    // A null and an empty name both mean that no script is called.
    if (function && *function)
        CScriptCallSeam::Call(function, nullptr, 0);
}

void TriggerIfSet(CConversation* conversation)
{
    if (conversation)
        conversation->Trigger();
}

// Humans fire from a room below the leash.
[[maybe_unused]] const bool sbEnemyFiredHook =
    (CGameOidAIHuman::SetEnemyFiredHook(&CZethProximityLeash::OnEnemyFired), true);

} // namespace

CZethProximityLeash::CZethProximityLeash()
    : muZethPenaltyStamp(CGameTimer::GetMilliseconds() - kLongAgo),
      muEnemyPenaltyStamp(CGameTimer::GetMilliseconds() - kLongAgo),
      muBackInRangeStamp(CGameTimer::GetMilliseconds() - kLongAgo)
{}

CZethProximityLeash::~CZethProximityLeash()
{
    // Stops listening, so that the target does not later notify a leash that is gone.
    SetTargetGameOidAI(nullptr);
    if (spCurrent == this)
        spCurrent = nullptr;
}

void* CZethProximityLeash::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CScriptHelper::GetAs(classInfo);
}

void CZethProximityLeash::OnEnemyFired()
{
    // The hook does not say who fired. The shot is only noted here; the next full update decides
    // whether it costs time and then clears the flag.
    if (spCurrent)
        spCurrent->mbEnemyFired = true;
}

void CZethProximityLeash::SetTargetGameOidAI(CGameOid* target)
{
    // The old target is let go before the new one is taken, so setting the same target again still
    // leaves one registration. Null just detaches.
    if (mpTarget)
        mpTarget->RemoveListener(this);
    mpTarget = target;
    if (mpTarget)
        mpTarget->AddListener(this);
}

void CZethProximityLeash::OnGameObjectDestroyed(CGameObject* object)
{
    // Without this reset the next update would read the position of a destroyed object. News of an
    // object that is no longer the target is ignored.
    if (object == static_cast<CGameObject*>(mpTarget))
        mpTarget = nullptr; // the object has dropped its listeners already
}

void CZethProximityLeash::SetDistanceLimits(float inner, float outer)
{
    // Takes plain distances and stores their squares, the form the update compares with. Call it
    // after _onPostStuff, which would otherwise square the values again: 10 would become 100 and
    // then 10000.
    mfInnerRadius = inner * inner;
    mfOuterRadius = outer * outer;
}

void CZethProximityLeash::AddTimeToCurrentClock(float seconds)
{
    // In the good state the time goes to the close clock, where it decays; the far clock would be
    // zeroed by the next good update.
    if (meFollowState == kFollowFar)
        mfFarClock += seconds;
    else
        mfCloseClock += seconds;
}

uint32_t CZethProximityLeash::_onPostStuff()
{
    const uint32_t result = CScriptHelper::_onPostStuff();
    if (result != 0)
        return result;
    // Level data gives the radii as distances. They are squared once, in place, so that no update
    // needs a square root: a radius of 20 is held as 400 from here on.
    mfOuterRadius *= mfOuterRadius;
    mfInnerRadius *= mfInnerRadius;
    return 0;
}

uint32_t CZethProximityLeash::_onLink()
{
    const uint32_t result = CScriptHelper::_onLink();
    if (result != 0)
        return result;
    // A conversation may be left out: TriggerIfSet skips a null one.
    mpTooCloseConversation = ObjectReferenceAs<CConversation>(mpTooCloseConversation);
    mpTooFarConversation = ObjectReferenceAs<CConversation>(mpTooFarConversation);
    return 0;
}

uint32_t CZethProximityLeash::_onInit()
{
    const uint32_t result = CScriptHelper::_onInit();
    if (result != 0)
        return result;
    // The window is found by name. With no registry, an empty name, no such object or one of
    // another class, mpTextWindow is null and the leash runs without text warnings.
    CNamedObject* named = CObjectRegistry::spCurrentManager && macTextWindowName[0]
                              ? CObjectRegistry::spCurrentManager->GetObjectByName(macTextWindowName)
                              : nullptr;
    mpTextWindow = named ? static_cast<CTextWindow*>(named->GetAs(&CTextWindow::s_ClassInfo)) : nullptr;
    return 0;
}

void CZethProximityLeash::_onEnable()
{
    CScriptHelper::_onEnable();
    // The leash enabled last becomes the current one and receives the enemy shots. One enabled
    // earlier still gets its updates.
    spCurrent = this;
    ++siEnabledCount;
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    // Each enable starts with empty clocks. The target and the penalty stamps are carried over
    // from before.
    meFollowState = kFollowGood;
    mfCloseClock = 0.0f;
    mfFarClock = 0.0f;
    mbEnemyFired = false;
}

void CZethProximityLeash::_onDisable()
{
    CScriptHelper::_onDisable();
    // A leash enabled later may have taken over as the current one and must keep that place.
    if (spCurrent == this)
        spCurrent = nullptr;
    if (siEnabledCount > 0)
        --siEnabledCount;
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    // No update follows a disable, so the bar, the warning and the countdown are taken down here
    // or they would stay on screen.
    if (CQEXHud* hud = CQEXHud::Instance())
    {
        hud->SwitchMissionTime(false, -1.0f);
        _hideWarning();
        hud->ClearMissionCounterText();
    }
}

void CZethProximityLeash::PreCollideUpdate(float dt)
{
    if (!mpTarget)
        return;
    CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    CGameOid* avatar = player ? player->GetLocalAvatar() : nullptr;
    // With no avatar, or one of another type, the whole leash pauses: clocks and HUD keep their
    // last values, and a noted enemy shot stays pending.
    if (!avatar || avatar->GetGameOidType() != CGameOid::kTagZeth)
        return;
    Qorv::Vector3 target;
    Qorv::Vector3 self;
    mpTarget->GetProvidedPos(target);
    avatar->GetProvidedPos(self);
    const float dx = target.x - self.x;
    const float dy = target.y - self.y;
    const float dz = target.z - self.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    EFollowState state = kFollowGood;
    // With radii of 5 and 20, held as 25 and 400, a target exactly 20 away is still good and one
    // exactly 5 away is already close.
    if (d2 > mfOuterRadius)
        state = kFollowFar;
    else if (d2 <= mfInnerRadius && avatar->GetFaction() == kFactionZeth)
        state = kFollowClose; // in a snatched body it has the human's faction and passes unnoticed
    // The state changes first because _updateForState reads the back-in-range stamp that the
    // change may set.
    _setFollowState(state);
    _updateForState(dt, avatar);
    // Cleared in every state, so a shot fired while the player is far away is forgotten and not
    // charged on the way back.
    mbEnemyFired = false;
    // A clock has to pass the limit, not just reach it. The close clock is tested first: if both
    // are over, only the too-close function is called. Disabling then ends the updates, so the
    // failure is reported once.
    if (mfCloseClock > mfClockTimeLimit)
    {
        CallIfNamed(macTooCloseFunction);
        Disable();
    }
    else if (mfFarClock > mfClockTimeLimit)
    {
        CallIfNamed(macTooFarFunction);
        Disable();
    }
}

void CZethProximityLeash::_setFollowState(EFollowState state)
{
    // Conversations play on entering a state, not on every tick spent in it.
    if (state == meFollowState)
        return;
    const EFollowState from = meFollowState;
    meFollowState = state;
    // Only a change from far to good sets the stamp. Going from far straight to close plays the
    // too-close conversation instead, and going from close to good does neither.
    if (state == kFollowFar)
        TriggerIfSet(mpTooFarConversation);
    else if (state == kFollowClose)
        TriggerIfSet(mpTooCloseConversation);
    else if (from == kFollowFar)
        muBackInRangeStamp = CGameTimer::GetMilliseconds();
}

void CZethProximityLeash::_decayCloseClock(float dt)
{
    // At a rate of 0.5 a clock of 3 is empty after 6 seconds. The floor at zero keeps time spent
    // at a good distance from being saved up.
    mfCloseClock -= dt * mfGoodDecreaseRate;
    if (mfCloseClock < 0.0f)
        mfCloseClock = 0.0f;
}

void CZethProximityLeash::_updateForState(float dt, CGameOid* avatar)
{
    switch (meFollowState)
    {
        case kFollowGood:
            _decayCloseClock(dt);
            // The far clock is dropped at once, whereas the close clock only drains, so earlier
            // closeness still counts for a while.
            mfFarClock = 0.0f;
            _firingCheck(avatar);
            _showTimeBar();
            // The unsigned difference stays right when the millisecond count wraps round. The
            // message depends on the far warning flag as well as on its own.
            if (CGameTimer::GetMilliseconds() - muBackInRangeStamp < kBackInRangeMs && mbShowFarWarning &&
                mbShowTransToGood)
                _showWarning(macTransToGoodTag);
            else
                _hideWarning();
            _hideFarCountdown();
            break;
        case kFollowFar:
            _decayCloseClock(dt);
            mfFarClock += dt * mfFarIncreaseRate;
            // The bar shows the close clock, so it is switched off while the player is far, even
            // though that clock goes on draining.
            if (CQEXHud* hud = CQEXHud::Instance())
                hud->SwitchMissionTime(false, -1.0f);
            if (mbShowFarWarning)
                _showWarning(macTooFarTag);
            else
                _hideWarning();
            if (mbShowFarTimer)
                _showFarCountdown();
            else
                _hideFarCountdown();
            break;
        case kFollowClose:
        {
            // Without the line-of-sight check, being close is enough. With it, an unseen player's
            // close clock stands still: it does not rise with time, but it does not decay either,
            // and shots still add to it.
            const bool noticed = !mbCheckLineOfSight || _targetSeesAvatar();
            if (noticed)
                mfCloseClock += dt * mfCloseIncreaseRate;
            mfFarClock = 0.0f;
            _firingCheck(avatar);
            _showTimeBar();
            if (mbShowCloseWarning && noticed)
                _showWarning(macTooCloseTag);
            else
                _hideWarning();
            _hideFarCountdown();
            break;
        }
    }
}

bool CZethProximityLeash::_targetSeesAvatar() const
{
    // A target that is not a CGameOidAI counts as seeing nothing.
    const auto* ai = mpTarget ? static_cast<CGameOidAI*>(mpTarget->GetAs(&CGameOidAI::s_ClassInfo)) : nullptr;
    return ai && ai->IsPlayerSeen();
}

void CZethProximityLeash::_firingCheck(CGameOid* avatar)
{
    const uint32_t now = CGameTimer::GetMilliseconds();
    const auto* alien = static_cast<CGameOidAvatar*>(avatar->GetAs(&CGameOidAvatar::s_ClassInfo));
    // Steady fire costs one penalty per interval, not one per tick. The first shot is charged at
    // once, and the unsigned difference survives a wrap of the timer.
    if (alien && alien->IsFiring() && now - muZethPenaltyStamp >= kPenaltyIntervalMs)
    {
        muZethPenaltyStamp = now;
        mfCloseClock += mfZethFiringPenalty;
    }
    // Enemy fire has a stamp of its own, so both penalties can fall in the same tick. A shot
    // inside the interval is not kept for later, since the update clears the flag.
    if (mbEnemyFired && now - muEnemyPenaltyStamp >= kPenaltyIntervalMs)
    {
        muEnemyPenaltyStamp = now;
        mfCloseClock += mfEnemyFiringPenalty;
    }
}

void CZethProximityLeash::_showTimeBar()
{
    if (!mbShowCloseTimeBar)
        return;
    // A close clock of 15 against a limit of 60 fills a quarter of the bar. A limit of zero or
    // less shows a full bar and avoids the division. The ratio can exceed 1 in the tick that ends
    // the leash.
    const float ratio = mfClockTimeLimit > 0.0f ? mfCloseClock / mfClockTimeLimit : 1.0f;
    if (CQEXHud* hud = CQEXHud::Instance())
    {
        hud->SwitchMissionTime(true, ratio);
        hud->SetMissionHealthTimeRatio(ratio);
    }
}

// The window keeps showing until hidden: a tag already shown is not set again.
void CZethProximityLeash::_showWarning(const char* tag)
{
    if (!mpTextWindow)
        return;
    // The tags are compared by address, not by text. That works because callers pass the leash's
    // own arrays, one for each warning. Asking IsShown as well brings the window back if something
    // else has hidden it.
    if (mpShownTag == tag && mpTextWindow->IsShown())
        return;
    mpTextWindow->SetTextFromStringTable(tag);
    mpTextWindow->Show(-1.0f);
    mpShownTag = tag;
}

void CZethProximityLeash::_hideWarning()
{
    if (!mpTextWindow)
        return;
    if (mpTextWindow->IsShown())
        mpTextWindow->Hide();
    // Forgetting the tag makes the next warning set its text again, even if the window has been
    // shown for another purpose meanwhile.
    mpShownTag = nullptr;
}

void CZethProximityLeash::_showFarCountdown()
{
    // Big enough for the longest text, format 3 at the largest time: "71582784:00:00" is 14
    // characters and a terminator.
    char text[16];
    // The time left is in clock units: with an increase rate of 2 it counts down twice as fast as
    // real time.
    FormatFarCountdown(miFarTimerFormat, mfClockTimeLimit - mfFarClock, text, sizeof text);
    if (CQEXHud* hud = CQEXHud::Instance())
        hud->SetMissionCounterText(text);
}

void CZethProximityLeash::_hideFarCountdown()
{
    if (CQEXHud* hud = CQEXHud::Instance())
        hud->ClearMissionCounterText();
}

void CZethProximityLeash::FormatFarCountdown(int format, float remaining, char* out, size_t size)
{
    // With a size of zero there is no room even for the terminator, so nothing is written.
    if (!out || size == 0)
        return;
    // A clock past the limit shows no negative time, and a time left beyond
    // what an unsigned count holds (a huge limit) shows as the most it can:
    // the conversions below are undefined past 2^32.
    float r = remaining > 0.0f ? remaining : 0.0f;
    if (r > kFarCountdownMax)
        r = kFarCountdownMax;
    // Both conversions cut off the fraction. seconds is the whole time left and not the part
    // within the minute, which is why format 3 takes the minutes out again.
    const unsigned int minutes = static_cast<unsigned int>(r / 60.0f);
    const unsigned int seconds = static_cast<unsigned int>(r);
    // With 75.5 seconds left, format 0 gives "75.5", 1 gives "1:15.5", 2 gives "75:50" and 3 gives
    // "01:15:50". The last field of formats 2 and 3 is hundredths of a second.
    switch (format)
    {
        case 0:
            std::snprintf(out, size, "%02.1f", static_cast<double>(r));
            break;
        case 1:
            std::snprintf(out, size, "%u:%02.1f", minutes,
                          static_cast<double>(r - 60.0f * static_cast<float>(minutes)));
            break;
        case 2:
            std::snprintf(out, size, "%02u:%02u", seconds,
                          static_cast<unsigned int>(100.0f * (r - static_cast<float>(seconds))));
            break;
        case 3:
            std::snprintf(out, size, "%02u:%02u:%02u", minutes, seconds - 60u * minutes,
                          static_cast<unsigned int>(100.0f * (r - static_cast<float>(seconds))));
            break;
        default:
            out[0] = 0;
            break;
    }
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CZethProximityLeash::InitPropertyList()
{
    using namespace Qorv;
    using Qorv::Game::InstanceProperty;
    using L = CZethProximityLeash;
    PropertyList& l = sPropertyList;
    auto text = [](const char* name, size_t offset, unsigned int capacity) {
        // The property writes into a fixed char array, so the capacity passed has to be the size
        // of the array at that offset.
        if (Property* p = sPropertyList.AddNewProperty(StringProperty::kTypeId, name, static_cast<unsigned int>(offset)))
            static_cast<StringProperty*>(p)->SetCapacity(capacity);
    };
    text("Text Window Name", offsetof(L, macTextWindowName), kTagSize);
    l.AddNewProperty(FloatProperty::kTypeId, "Outer Radius", offsetof(L, mfOuterRadius));
    l.AddNewProperty(FloatProperty::kTypeId, "Inner Radius", offsetof(L, mfInnerRadius));
    l.AddNewProperty(FloatProperty::kTypeId, "Clock Time Limit", offsetof(L, mfClockTimeLimit));
    l.AddNewProperty(FloatProperty::kTypeId, "Zeth Firing Clock Penalty", offsetof(L, mfZethFiringPenalty));
    l.AddNewProperty(FloatProperty::kTypeId, "Enemy Firing Clock Penalty", offsetof(L, mfEnemyFiringPenalty));
    l.AddNewProperty(FloatProperty::kTypeId, "Close: Clock Increase Rate", offsetof(L, mfCloseIncreaseRate));
    l.AddNewProperty(FloatProperty::kTypeId, "Far: Clock Increase Rate", offsetof(L, mfFarIncreaseRate));
    l.AddNewProperty(FloatProperty::kTypeId, "Good: Clock Decrease Rate", offsetof(L, mfGoodDecreaseRate));
    l.AddNewProperty(BoolProperty::kTypeId, "Show Close Mission Time Bar", offsetof(L, mbShowCloseTimeBar));
    l.AddNewProperty(BoolProperty::kTypeId, "Show Close HUD Warning", offsetof(L, mbShowCloseWarning));
    l.AddNewProperty(BoolProperty::kTypeId, "Show Far Timer", offsetof(L, mbShowFarTimer));
    // Another format shows the empty text.
    l.AddNewEnumProperty("Far Timer Format", offsetof(L, miFarTimerFormat), PropertyValues::Range(0, 3),
                         Qorv::Property::kTakeOthers);
    l.AddNewProperty(BoolProperty::kTypeId, "Show Far HUD Warning", offsetof(L, mbShowFarWarning));
    l.AddNewProperty(BoolProperty::kTypeId, "Show Trans To Good Message", offsetof(L, mbShowTransToGood));
    l.AddNewProperty(BoolProperty::kTypeId, "Check Line-of-site for Close", offsetof(L, mbCheckLineOfSight));
    // The tags are looked up in the string table; they are not the text shown.
    text("Too Close Warning Tag", offsetof(L, macTooCloseTag), kTagSize);
    text("Trans To Good Tag", offsetof(L, macTransToGoodTag), kTagSize);
    text("Too Far Warning Tag", offsetof(L, macTooFarTag), kTagSize);
    // An empty function name is allowed: the leash then just disables itself when the clock runs
    // out.
    text("Miss. Failed Too Close, Func Name", offsetof(L, macTooCloseFunction), kFunctionSize);
    text("Miss. Failed Too Far, Func Name", offsetof(L, macTooFarFunction), kFunctionSize);
    l.AddNewProperty(InstanceProperty::kTypeId, "Good too Close Trans. Conversation",
                     offsetof(L, mpTooCloseConversation));
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Good too Close Trans. Conversation",
                                                 CConversation::s_ClassInfo.GetName());
    l.AddNewProperty(InstanceProperty::kTypeId, "Good too Far Trans. Conversation", offsetof(L, mpTooFarConversation));
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Good too Far Trans. Conversation",
                                                 CConversation::s_ClassInfo.GetName());
}
#pragma GCC diagnostic pop
