/*
 * Tracks for each controller which zones registered since the last pass and which ones its pointer
 * is in, and turns the differences into ENTER and LEAVE commands. Zones register during their own
 * updates; WallClockUpdate then drops the zones the pointer left, adds new ones, hands on presses
 * and empties the registered list. The entered list lasts from pass to pass, so a zone being
 * destroyed must be taken out of both lists through ForceUnregisterZone.
 */
#include "framework/shell/CShellZoneManager.h"

#include "engine/shell/Chunk.h"
#include "framework/shell/CShellZone.h"
#include "framework/shell/ShellControls.h"
#include "framework/visual/CRenderWorld.h"

CShellZoneManager* CShellZoneManager::sapInstances[kMaxInstances] = {};

CShellZoneManager* CShellZoneManager::CreateInstance(int index)
{
    if (index < 0 || index >= kMaxInstances)
        return nullptr;
    if (!sapInstances[index])
        sapInstances[index] = new CShellZoneManager(index);
    return sapInstances[index];
}

void CShellZoneManager::DestroyInstance(int index)
{
    if (index < 0 || index >= kMaxInstances)
        return;
    delete sapInstances[index];
    sapInstances[index] = nullptr;
}

bool CShellZoneManager::HasInstance(int index)
{
    return index >= 0 && index < kMaxInstances && sapInstances[index] != nullptr;
}

CShellZoneManager* CShellZoneManager::GetInstance(int index)
{
    return HasInstance(index) ? sapInstances[index] : nullptr;
}

void CShellZoneManager::Init(int count)
{
    // Managers made before stay (reused) rather than leak.
    for (int i = 0; i < count && i < kMaxInstances; ++i)
        CreateInstance(i);
    CRenderWorld::SetPostWallClockPass(&CShellZoneManager::WallClockUpdateAll);
}

void CShellZoneManager::FlushLevel()
{
    for (CShellZoneManager* manager : sapInstances)
        if (manager)
        {
            // Both lists are emptied without sending LEAVE, so no zone is touched here.
            manager->_forget();
            manager->muEntered = 0;
        }
}

void CShellZoneManager::WallClockUpdateAll(float dt)
{
    for (CShellZoneManager* manager : sapInstances)
        if (manager)
            manager->WallClockUpdate(dt);
}

void CShellZoneManager::RegisterZone(CShellZone* zone)
{
    // Duplicates are not filtered: a zone registered twice takes two slots, which is why
    // ForceUnregisterZone keeps searching after a match.
    if (zone && muRegistered < kMaxZones)
        mapRegistered[muRegistered++] = zone;
}

void CShellZoneManager::ForceUnregisterZone(CShellZone* zone)
{
    // The last entry moves into the freed slot, so i stays put to test it as well: removing B from
    // A, B, C leaves A, C, and slot 1 is looked at again.
    for (unsigned i = 0; i < muRegistered;)
        if (mapRegistered[i] == zone)
            mapRegistered[i] = mapRegistered[--muRegistered];
        else
            ++i;
    for (unsigned i = 0; i < muEntered;)
        if (mapEntered[i] == zone)
            _removeEntered(i);
        else
            ++i;
}

bool CShellZoneManager::IsEntered(const CShellZone* zone) const
{
    for (unsigned i = 0; i < muEntered; ++i)
        if (mapEntered[i] == zone)
            return true;
    return false;
}

bool CShellZoneManager::_isRegistered(const CShellZone* zone) const
{
    for (unsigned i = 0; i < muRegistered; ++i)
        if (mapRegistered[i] == zone)
            return true;
    return false;
}

void CShellZoneManager::_removeEntered(unsigned i)
{
    mapEntered[i] = mapEntered[--muEntered];
}

void CShellZoneManager::_forget()
{
    muRegistered = 0;
}

void CShellZoneManager::WallClockUpdate(float)
{
    int px = 0, py = 0;
    // Without an active request the entered list is dropped with no LEAVE. With a request but no
    // pointer position, the entered zones stay as they are.
    if (miActiveRequests > 0)
    {
        if (ShellControls::GetPointerPosition(miController, px, py))
        {
            px += static_cast<int>(mViewport.x);
            py += static_cast<int>(mViewport.y);
            for (unsigned i = 0; i < muEntered;)
            {
                CShellZone* zone = mapEntered[i];
                // A zone that has not registered since the last pass counts as left even if the
                // pointer is still inside it. It comes off the list either way, but gets LEAVE
                // only while it is active.
                if (!zone->IsInside(px, py) || !_isRegistered(zone))
                {
                    if (zone->IsActiveZone())
                        zone->ExecuteCommand("LEAVE", 0, nullptr);
                    _removeEntered(i);
                }
                else
                    ++i;
            }
            for (unsigned i = 0; i < muRegistered; ++i)
            {
                CShellZone* zone = mapRegistered[i];
                // The capacity test comes before ENTER, so a zone never gets ENTER without a slot
                // to track it. IsEntered also stops a second ENTER for a zone registered twice.
                if (!zone->IsInside(px, py) || IsEntered(zone) || !zone->IsActiveZone() || muEntered == kMaxZones)
                    continue;
                zone->ExecuteCommand("ENTER", 0, nullptr);
                mapEntered[muEntered++] = zone;
            }
            // Read after the enter loop, so a zone entered in this pass can already take the
            // press. Activity is tested again for each command, because an earlier command may
            // have changed the page or the priority level.
            ShellControls::CommandList commands;
            ShellControls::GetPointerZoneCommands(miController, commands);
            for (unsigned c = 0; c < commands.GetCount(); ++c)
                for (unsigned i = 0; i < muEntered; ++i)
                    if (mapEntered[i]->IsActiveZone())
                        mapEntered[i]->ExecuteCommand(commands.Get(c), 0, nullptr);
            // A page about to change takes the pointer out of its zones first.
            for (unsigned i = 0; i < muEntered;)
            {
                CShellZone* zone = mapEntered[i];
                const Qorv::Shell::Chunk* chunk = zone->GetChunk();
                if (chunk && chunk->GetQueuedPage())
                {
                    if (zone->IsActiveZone())
                        zone->ExecuteCommand("LEAVE", 0, nullptr);
                    _removeEntered(i);
                }
                else
                    ++i;
            }
        }
    }
    else
        muEntered = 0;
    // Reached on every path, so a zone has to register again to be found in the next pass. Page
    // changes follow only after the loops above are done with the zones.
    _forget();
    Qorv::Shell::ChunkManager::ProcessQueuedTransitions();
}
