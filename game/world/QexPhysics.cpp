#include "game/world/QexPhysics.h"

#include "framework/CDecoration.h"

namespace {

constexpr unsigned int kDecorationLayer = 12;

} // namespace

void QexPhysics::Init()
{
    CDecoration::suCollisionLayer = kDecorationLayer;
}
