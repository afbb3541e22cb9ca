#pragma once
// A marker floating over an objective's target: a mesh made from the
// objective manager's beacon archetype and glued to the target by a
// force-attach motion controller. The objective manager owns it. Main thread
// only.

class CLocatable;
class CMeshArchetype;
class CVisual;

class CObjectiveBeacon
{
public:
    CObjectiveBeacon() = default;
    // Destroys the mesh (which ends its controller).
    virtual ~CObjectiveBeacon();
    CObjectiveBeacon(const CObjectiveBeacon&) = delete;
    CObjectiveBeacon& operator=(const CObjectiveBeacon&) = delete;

    // The archetype's visual; a failed one leaves the beacon without a mesh.
    void CreateMesh(CMeshArchetype* archetype);
    // Detaches first; then glues the mesh to the target and shows it.
    void AttachTo(CLocatable* target);
    // Forgets the target and hides the mesh; nothing when not attached.
    void Detach();
    void Enable() { _onEnable(); }
    void Disable() { _onDisable(); }

    CLocatable* GetTarget() const { return mpTarget; }
    bool IsEnabled() const { return mbEnabled; }
    CVisual* GetMesh() const { return mpMesh; }

protected:
    virtual void _onEnable();
    virtual void _onDisable();

private:
    CVisual* mpMesh = nullptr;       // owned
    CLocatable* mpTarget = nullptr;  // not owned; null when detached
    bool mbEnabled = false;
};
