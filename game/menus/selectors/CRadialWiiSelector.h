#pragma once
// A shell ring of up to eight entries chosen by pointing the remote: the
// direction from the ring's centre, or from a target point on the screen, to
// the pointer picks the entry; LEFT and RIGHT step it too. Entries count from
// 1, 0 is none. It publishes the current index in "cur_selection" and each
// entry's look in "element_<i>" (1 plain, 2 current, 3 not allowed), in its
// player's shell-variable context. Subclasses say which entries are allowed,
// what a choice does and where the target is. Not registered itself.
#include "engine/core/math/Vector3.h"
#include "engine/shell/Objects.h"
#include "engine/shell/Variable.h"

class CRadialWiiSelector : public Qorv::Shell::Sequence
{
public:
    static constexpr int kMaxElements = 8;
    // A pointer this close to the centre, in view units, chooses nothing.
    static constexpr float kDeadZone = 0.1f;
    enum EElementLook : int
    {
        kLookPlain = 1,
        kLookCurrent = 2,
        kLookNotAllowed = 3,
    };

    CRadialWiiSelector() = default;
    ~CRadialWiiSelector() override = default;

    // Takes the drawn position as the ring's home and binds the variables; 1.
    int Init() override;
    // Clears the choice.
    void Reset() override;
    void Update(float dt) override;
    // GAINFOCUS, LOSEFOCUS, LEFT, RIGHT; then the sequence's own commands.
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;
    // "numelements" (limited to 8) and "centertop".
    void SetSequenceVariables(Qorv::Shell::VariableDictionary& dict) override;
    void SetInstanceVariables(Qorv::Shell::VariableDictionary& dict) override;
    // The group id is the local player the ring serves and the view it reads.
    void SetGroupID(int id) override;
    // The variables move to the player's context.
    void SetLocalContextID(int id) override;

    int GetElementCount() const { return miElementCount; }
    int GetCurrentIndex() const { return miCurrentIndex; }
    bool HasFocus() const { return mbHasFocus; }
    bool IsCentreTop() const { return mbCentreTop; }
    bool FollowsX() const { return mbFollowX; }
    bool FollowsZ() const { return mbFollowZ; }
    int GetPlayer() const { return miPlayer; }

    // The screen point, from the centre in view units (x right, z up), that the ring is drawn around.
    virtual Qorv::Vector3 GetTargetPoint() const { return Qorv::Vector3(0.0f, 0.0f, 0.0f); }

protected:
    Object* _newForClone() const override { return new CRadialWiiSelector; }
    bool _cloneObjectData(Object* copy) const override;

    virtual bool _isAllowedIndex(int) const { return true; }
    virtual int _getCurrentIndex() const { return miCurrentIndex; }
    // Nothing when i is the current index; else it becomes current and the change hook runs.
    virtual void _setCurrentIndex(int i);
    // No entry chosen, without the change hook.
    void _clearCurrentIndex() { miCurrentIndex = 0; }
    virtual void _onCurrentIndexChanged() {}
    virtual void _updateVariables();
    // Moves the ring's drawn position by the target point (each axis only when it follows).
    virtual void _applyElementOffset(const Qorv::Vector3& target);

    // Update's steps after the sequence's own: the ring follows the target,
    // then the pointer (null when not valid), in view units, picks the entry
    // it points at; then the variables are published.
    void _updateFromPointer(const Qorv::Vector3* pointer);
    // The entry the direction from the centre points at (0 within the dead zone or without entries).
    int _indexOfDirection(const Qorv::Vector3& d) const;
    // The next allowed entry from the published index that way (-1 or +1), wrapping; the published index when none is.
    int _stepIndex(int direction) const;
    // The pointer of the player, in view units; false when it is not valid or there is no view.
    bool _getPointer(Qorv::Vector3& out) const;
    void _registerVariables(int contextId);

    bool mbFollowX = true;
    bool mbFollowZ = true;
    bool mbHasFocus = false;

private:
    void _readVariables(Qorv::Shell::VariableDictionary& dict);
    void _setElementCount(int count);

    int miElementCount = 0;
    int miCurrentIndex = 0;
    bool mbCentreTop = true;
    float mfInverseStep = 0.0f;
    float mfAngleOffset = 0.0f;
    float mfBaseX = 0.0f;
    float mfBaseY = 0.0f;
    int miPlayer = 0;
    Qorv::Shell::Variable maElements[kMaxElements];
    Qorv::Shell::Variable mIndex;
};
