/*
 * Moves the bullet in a straight line each update, then leaves it to the shared death checks to
 * decide its end.
 */
#include "game/weapons/CMindBullet.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CMindBullet)
QORV_DEFINE_GETAS(CMindBullet, CSimpleProjectile)

CMindBullet::~CMindBullet() = default;

bool CMindBullet::Update(float dt)
{
    if (!IsProjectileDead())
    {
        const float step = mfSpeed * dt;
        // Counted before the death checks, so they see this step's distance; it matches the real
        // path only for a unit direction.
        mfDistanceTravelled += step;
        SetPos(Qorv::Vector3(mPosition.x + mDirection.x * step, mPosition.y + mDirection.y * step,
                             mPosition.z + mDirection.z * step),
               dt);
    }
    return _checkDeathCauses(dt, kDeathInvalidTarget);
}
