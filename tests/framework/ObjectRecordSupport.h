#pragma once
// Placed objects built from stream records written with the data tools, read
// and brought up the way a level load does.
#include "core/PropertyFixture.h"
#include "engine/core/InitStructRegistry.h"
#include "engine/core/Memory.h"
#include "engine/core/Property.h"
#include "engine/core/PropertyList.h"
#include "engine/core/PropertyListRegistrar.h"
#include "engine/core/PropertyObjectFactory.h"
#include "engine/core/UidRegistry.h"
#include "framework/CGameObject.h"
#include "tools/lib/StreamWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QorvTest {

// What reading object records needs, as a level load has it: every class's
// property list, the uid registry, the init-struct registry and the table of
// lists by class name. The property types are registered once at test start-up.
inline bool StartObjectRecords()
{
    Qorv::PropertyListRegistrar::Init();
    return Qorv::UidRegistry::Init(&Qorv::Memory::DefaultToken) && Qorv::InitStructRegistry::Init() &&
           Qorv::PropertyObjectFactory::BuildPropertyListTable();
}

inline void StopObjectRecords()
{
    Qorv::PropertyObjectFactory::FreePropertyListTable();
    Qorv::InitStructRegistry::Shutdown();
    Qorv::UidRegistry::Shutdown();
}

// A class's editor labels with their property types, in list order.
using Label = std::pair<std::string, uint32_t>;

inline std::vector<Label> ListedLabels(Qorv::PropertyList& list)
{
    std::vector<Label> labels;
    for (Qorv::Property* property = list.GetFirstProperty(); property; property = list.GetNextProperty())
        labels.emplace_back(property->GetName(), property->GetType());
    return labels;
}

// Reads one object record; false when the reader refuses it.
inline bool ReadObjectRecord(const Qorv::Tools::SObjectRecord& record)
{
    Qorv::Tools::DiscBytes out;
    Qorv::Tools::StreamWriter::EncodeObject(record, out);
    ByteStream data(out.Bytes());
    return Qorv::PropertyObjectFactory::ReadObject(data.Get());
}

// The object the record made, found by its id; null when it was refused.
template <class T>
T* ReadObjectRecordAs(const Qorv::Tools::SObjectRecord& record)
{
    return ReadObjectRecord(record) ? static_cast<T*>(Qorv::UidRegistry::Lookup(record.id)) : nullptr;
}

// The level load's link and init walks over the placed objects, then the deferred lists.
inline void LinkAndInitPlacedObjects()
{
    CGameObject::LockEnableDisable(true);
    CGameObject::LinkAllPlacedObjects();
    CGameObject::InitAllPlacedObjects();
    CGameObject::LockEnableDisable(false);
    CGameObject::MaintainDefferedLists();
}

} // namespace QorvTest
