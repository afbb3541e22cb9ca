#pragma once
// A mission constraint placed by designers and driven by scripts: the on-foot
// alien must stay near a target AI actor, neither so close that the target
// notices it (the close clock) nor too far (the far clock). The close clock
// decays while the alien keeps a good distance and grows with firing
// penalties; when either clock passes the time limit the matching failure
// function is called and the leash disables itself. Warnings show in a named
// text window, the close clock as the HUD's mission time bar and the far
// countdown as its mission counter. Only the last enabled leash is current.
// Times are game timer milliseconds with unsigned differences. Main thread only.
#include <cstddef>
#include <cstdint>

#include "framework/object/CGameObjectListener.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"
#include "game/world/CScriptHelper.h"

class CConversation;
class CGameOid;
class CTextWindow;

class CZethProximityLeash : public CScriptHelper, public CUpdateObject, public CGameObjectListener
{
public:
    enum EFollowState : int32_t
    {
        kFollowClose = 0,
        kFollowGood = 1,
        kFollowFar = 2,
    };
    static constexpr unsigned int kTagSize = 32;
    static constexpr unsigned int kFunctionSize = 64;
    static constexpr uint32_t kPenaltyIntervalMs = 1000;
    static constexpr uint32_t kBackInRangeMs = 3000;
    static constexpr int kFactionZeth = 3; // the alien's own faction

    CZethProximityLeash();
    QORV_PLACEABLE_CLASS(CZethProximityLeash)
    QORV_CLASS_PROPERTY_LIST(CZethProximityLeash)
    ~CZethProximityLeash() override;

    static CZethProximityLeash* GetCurrent() { return spCurrent; }
    static int GetEnabledCount() { return siEnabledCount; }
    // An enemy fired: the current leash adds its penalty on its next tick.
    static void OnEnemyFired();

    // The actor to follow (an AI actor); the leash lets go of it when it is destroyed.
    void SetTargetGameOidAI(CGameOid* target);
    void ClearTargetGameOidAI() { SetTargetGameOidAI(nullptr); }
    CGameOid* GetTarget() const { return mpTarget; }
    void SetDistanceLimits(float inner, float outer);
    void SetTimeLimit(float seconds) { mfClockTimeLimit = seconds; }
    // To the far clock in the far state, else to the close clock.
    void AddTimeToCurrentClock(float seconds);

    EFollowState GetFollowState() const { return meFollowState; }
    float GetCloseClock() const { return mfCloseClock; }
    float GetFarClock() const { return mfFarClock; }

    // The far countdown's text in one of the four formats; "" for any other.
    static void FormatFarCountdown(int format, float remaining, char* out, size_t size);

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}
    void OnGameObjectDestroyed(CGameObject* object) override;

    char macTextWindowName[kTagSize] = {};           // "Text Window Name"
    float mfOuterRadius = 0.0f;                      // "Outer Radius", squared after post-stuff
    float mfInnerRadius = 0.0f;                      // "Inner Radius", squared after post-stuff
    float mfClockTimeLimit = 20.0f;                  // "Clock Time Limit"
    float mfZethFiringPenalty = 4.0f;                // "Zeth Firing Clock Penalty"
    float mfEnemyFiringPenalty = 4.0f;               // "Enemy Firing Clock Penalty"
    float mfCloseIncreaseRate = 1.0f;                // "Close: Clock Increase Rate"
    float mfFarIncreaseRate = 1.0f;                  // "Far: Clock Increase Rate"
    float mfGoodDecreaseRate = 1.0f;                 // "Good: Clock Decrease Rate"
    bool mbShowCloseTimeBar = true;                  // "Show Close Mission Time Bar"
    bool mbShowCloseWarning = true;                  // "Show Close HUD Warning"
    bool mbShowFarTimer = false;                     // "Show Far Timer"
    int32_t miFarTimerFormat = 0;                    // "Far Timer Format"
    bool mbShowFarWarning = true;                    // "Show Far HUD Warning"
    bool mbShowTransToGood = true;                   // "Show Trans To Good Message"
    bool mbCheckLineOfSight = false;                 // "Check Line-of-site for Close"
    char macTooCloseTag[kTagSize] = {};              // "Too Close Warning Tag"
    char macTransToGoodTag[kTagSize] = {};           // "Trans To Good Tag"
    char macTooFarTag[kTagSize] = {};                // "Too Far Warning Tag"
    char macTooCloseFunction[kFunctionSize] = {};    // "Miss. Failed Too Close, Func Name"
    char macTooFarFunction[kFunctionSize] = {};      // "Miss. Failed Too Far, Func Name"
    CConversation* mpTooCloseConversation = nullptr; // "Good too Close Trans. Conversation"
    CConversation* mpTooFarConversation = nullptr;   // "Good too Far Trans. Conversation"

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    void _setFollowState(EFollowState state);
    void _updateForState(float dt, CGameOid* avatar);
    void _decayCloseClock(float dt);
    void _firingCheck(CGameOid* avatar);
    void _showTimeBar();
    void _showWarning(const char* tag);
    void _hideWarning();
    void _showFarCountdown();
    void _hideFarCountdown();
    bool _targetSeesAvatar() const;

    float mfCloseClock = 0.0f;
    float mfFarClock = 0.0f;
    EFollowState meFollowState = kFollowGood;
    CGameOid* mpTarget = nullptr;
    CTextWindow* mpTextWindow = nullptr;
    const char* mpShownTag = nullptr;
    uint32_t muZethPenaltyStamp;
    uint32_t muEnemyPenaltyStamp;
    uint32_t muBackInRangeStamp;
    bool mbEnemyFired = false;

    static CZethProximityLeash* spCurrent;
    static int siEnabledCount;
};
