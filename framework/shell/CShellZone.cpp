/*
 * Keeps a screen rectangle fitted to the image it is sized by and offers it to the zone manager of
 * its group while the priority level allows. Init finds the image and sets a first rectangle,
 * Render refits it to the composed draw info, and Update registers the zone. The manager's pass
 * then tests it with IsInside and IsActiveZone before sending commands. The group id serves as the
 * controller index for both the priority and the manager lookup.
 */
#include "framework/shell/CShellZone.h"

#include "engine/shell/Chunk.h"
#include "engine/shell/Manager.h"
#include "engine/shell/ShellState.h"
#include "framework/render/RenderSys.h"
#include "framework/shell/CShellPriorityManager.h"
#include "framework/shell/CShellZoneManager.h"

#include <cmath>

namespace {

int16_t toI16(float f)
{
    // NaN is the one value unequal to itself. It and out-of-range values are settled before the
    // cast, which would be undefined for them: 40000 gives 32767.
    if (!(f == f))
        return 0;
    if (f >= 32767.0f)
        return 32767;
    if (f <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(f);
}

int scaled(int v, float s)
{
    return static_cast<int>(std::trunc(static_cast<float>(v) * s));
}

} // namespace

CShellZone::~CShellZone()
{
    _unregister();
}

void CShellZone::_unregister()
{
    // All managers are searched because SetGroupID can change the group after the zone registered,
    // and a pointer left in a list would dangle once the zone is destroyed.
    for (int i = 0; i < CShellZoneManager::kMaxInstances; ++i)
        if (CShellZoneManager* manager = CShellZoneManager::GetInstance(i))
            manager->ForceUnregisterZone(this);
}

int CShellZone::Init()
{
    mpChunk = Qorv::Shell::ShellState::GetCurrentChunk();
    Qorv::Shell::Frame* first = mpFrameArray ? mpFrameArray->GetFrame(1) : nullptr;
    Object* object = first ? first->GetObjectByIndex(0) : nullptr;
    if (!object || object->GetObjectType() != kTypeImage)
        return 0;
    mpSizingImage = static_cast<Qorv::Shell::Image*>(object);
    _fit(mDrawInfo);
    return 1;
}

void CShellZone::_fit(const Qorv::Shell::DrawInfo& di)
{
    const Qorv::Shell::ImageBankEntry* entry = mpSizingImage ? mpSizingImage->GetEntry() : nullptr;
    if (!entry)
        return;
    const float width = di.mfScaleX * static_cast<float>(entry->muWidth);
    const float height = di.mfScaleY * static_cast<float>(entry->muHeight);
    // The zone is where its image is drawn, narrowed on a wide screen.
    const float squeeze = Qorv::Shell::Manager::GetSqueeze();
    // With a scaled width of 200, a squeeze of 0.75 and a squeezed centre of 320, the width is 150
    // and the left edge 320 - 75 = 245.
    miWidth = toI16(width * squeeze);
    miHeight = toI16(height);
    miX = toI16(Qorv::Shell::Manager::Squeezed(di.mfX) - width * squeeze / 2.0f);
    miY = toI16(di.mfY - height / 2.0f);
}

void CShellZone::Update(float)
{
    if (muPriorityLevel < CShellPriorityManager::GetPriorityLevel(muGroupId))
        return;
    // Taken once and then kept, so IsActiveZone can tell whether the chunk still shows the page
    // the zone first registered on.
    if (!mpRegistrationPage && mpChunk)
        mpRegistrationPage = mpChunk->GetCurrentPage();
    if (CShellZoneManager* manager = CShellZoneManager::GetInstance(muGroupId))
        manager->RegisterZone(this);
}

void CShellZone::Render(const Qorv::Shell::DrawInfo& parent)
{
    _fit(_compose(parent));
}

bool CShellZone::IsInside(int x, int y) const
{
    float sx = 1.0f, sy = 1.0f;
    RenderSys::GetLogicalPixelScale(sx, sy);
    // The far edges are exclusive and scaled as sums, so adjoining zones share no pixel: x 10,
    // width 5 and scale 1.5 cover pixels 15 to 21.
    return scaled(miX, sx) <= x && x < scaled(miX + miWidth, sx) && scaled(miY, sy) <= y &&
           y < scaled(miY + miHeight, sy);
}

bool CShellZone::IsActiveZone() const
{
    return mpChunk && mpChunk->GetCurrentPage() == mpRegistrationPage &&
           muPriorityLevel >= CShellPriorityManager::GetPriorityLevel(muGroupId);
}

int CShellZone::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    // The command runs with the zone's own chunk as the current one; the previous chunk is put
    // back for the caller.
    Qorv::Shell::Chunk* previous = Qorv::Shell::ShellState::GetCurrentChunk();
    Qorv::Shell::ShellState::SetCurrentChunk(mpChunk);
    const int result = Sequence::ExecuteCommand(name, argc, argv);
    Qorv::Shell::ShellState::SetCurrentChunk(previous);
    return result;
}

void CShellZone::SetGroupID(int id)
{
    Sequence::SetGroupID(id);
    muGroupId = static_cast<uint16_t>(id);
}

void CShellZone::SetPriorityLevel(uint16_t level)
{
    Sequence::SetPriorityLevel(level);
    muPriorityLevel = level;
}

void CShellZone::OnDisable()
{
    Sequence::OnDisable();
    _unregister();
}

Qorv::Shell::Sequence* CreateShellZone(const char*, unsigned)
{
    return new CShellZone;
}
