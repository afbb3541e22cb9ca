#pragma once
// The plain prop type the heat and spawning tests place: a default
// "CrateParams" block and a "CrateType" archetype drawn by a one-mesh figure.
#include <cstdint>
#include <memory>

#include "engine/core/asset/UidRegistry.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/visual/CMeshArchetype.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"

namespace QorvTest {

// Reads both records over the model; the figure, registered under visualId,
// must outlive every prop of the type. False when a record was refused.
inline bool ReadCrateArchetype(Qorv::RenderObject* model, uint64_t blockId, uint64_t visualId, uint64_t archetypeId,
                               std::unique_ptr<CAnimObjectArchetype>& figure)
{
    using Qorv::Tools::PropertyListBuilder;
    using Qorv::Tools::SObjectRecord;
    SObjectRecord block{blockId, "CParamBlockProp", "CrateParams", {}};
    block.List("CParamBlockProp", PropertyListBuilder());
    if (!ReadObjectRecord(block))
        return false;
    for (auto& slot : CAnimObjectArchetype::saSlots)
        slot = CAnimObjectArchetype::SSlot{};
    CMeshArchetype::sScratch = CMeshArchetype::SScratch();
    CMeshArchetype::sScratch.mapLodAssets[0] = model;
    figure.reset(new CAnimObjectArchetype());
    figure->PostStuff();
    Qorv::UidRegistry::Register(visualId, figure.get());
    SObjectRecord type{archetypeId, "CPropArchetype", "CrateType", {}};
    type.List("CPropArchetype", PropertyListBuilder()
                                    .Instance("Param Block Prop Name", blockId)
                                    .Instance("Anim Object Archetype Name", visualId));
    return ReadObjectRecord(type);
}

} // namespace QorvTest
