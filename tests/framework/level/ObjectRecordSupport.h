#pragma once
// Placed objects built from stream records written with the data tools, read
// and brought up the way a level load does.
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/InitStructRegistry.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "engine/gfx/device/ColorProperty.h"
#include "framework/object/CGameObject.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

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
    // The last record's id and name would otherwise name the next object a
    // later test builds by hand.
    Qorv::PropertyObjectFactory::SetCurrentId(0);
    Qorv::PropertyObjectFactory::SetCurrentName("");
    Qorv::PropertyObjectFactory::FreePropertyListTable();
    Qorv::InitStructRegistry::Shutdown();
    Qorv::UidRegistry::Shutdown();
}

// A class's editor labels with their property types, in list order.
using Label = std::pair<std::string, uint32_t>;

namespace PropertyType {
constexpr uint32_t kAsset = Qorv::Game::AssetProperty::kTypeId;
constexpr uint32_t kInstance = Qorv::Game::InstanceProperty::kTypeId;
constexpr uint32_t kBool = Qorv::BoolProperty::kTypeId;
constexpr uint32_t kEnum = Qorv::EnumProperty::kTypeId;
constexpr uint32_t kFloat = Qorv::FloatProperty::kTypeId;
constexpr uint32_t kInt = Qorv::IntProperty::kTypeId;
constexpr uint32_t kString = Qorv::StringProperty::kTypeId;
constexpr uint32_t kVector = Qorv::VectorProperty::kTypeId;
constexpr uint32_t kColor = Qorv::ColorProperty::kTypeId;
} // namespace PropertyType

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

// The object model with the stream's property types, for tests that read
// placed-object records.
class ObjectRecordTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(StartObjectRecords());
    }
    void TearDown() override
    {
        CGameObject::PurgeDeadObjects();
        ObjectModelTest::TearDown();
        StopObjectRecords();
    }
};

// Reads the writer's chunks as the stream loader hands them over, then links.
inline void LoadStreamChunks(const Qorv::Tools::StreamWriter& writer)
{
    const std::vector<uint8_t> assets = writer.BuildAssetChunk();
    Qorv::MemSerialData assetData;
    assetData.Open(const_cast<uint8_t*>(assets.data()) + 4, static_cast<unsigned int>(assets.size() - 4), nullptr);
    ASSERT_TRUE(Qorv::AssetHandler::HandleAssetChunk(assetData));
    const std::vector<uint8_t> objects = writer.BuildInstanceChunk();
    Qorv::MemSerialData objectData;
    objectData.Open(const_cast<uint8_t*>(objects.data()) + 4, static_cast<unsigned int>(objects.size() - 4), nullptr);
    ASSERT_TRUE(Qorv::StreamHandler::HandlePropertyObjectChunk(objectData));
    LinkAndInitPlacedObjects();
}

} // namespace QorvTest
