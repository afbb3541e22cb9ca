#pragma once
// Placed objects built from stream records written with the data tools, read
// and brought up the way a level load does.
#include "core/PropertyFixture.h"
#include "engine/core/PropertyObjectFactory.h"
#include "engine/core/UidRegistry.h"
#include "framework/CGameObject.h"
#include "tools/lib/StreamWriter.h"

namespace QorvTest {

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
