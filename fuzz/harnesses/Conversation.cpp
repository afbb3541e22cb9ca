// Loads random and mutated conversation files through the conversation
// manager, then flushes them. The first input byte picks raw bytes or a valid
// file with the input's bytes written over it. Nothing may crash, leak or read
// out of bounds, whatever the bytes.
#include "engine/core/containers/LinkedList.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CObjectRegistry.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/io/DiscWriter.h"
#include "tools/lib/text/ConversationFileWriter.h"

#include <cstdlib>

namespace QorvFuzz {

namespace {

const std::vector<uint8_t>& validFile()
{
    static const std::vector<uint8_t> file = Qorv::Tools::MakeConversationFile(
        {{"Intro", {{"SPK", "L1"}, {"SPK", "L2"}}}, {"Outro", {{"SPK", "L3"}}}, {"Empty", {}}});
    return file;
}

} // namespace

bool Conversation(const uint8_t* data, size_t size)
{
    static const bool sbReady = [] {
        Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
        CGameObject::InitGlobalLists();
        return true;
    }();
    (void)sbReady;
    if (size < 1)
        return false;
    std::vector<uint8_t> bytes;
    if (data[0] & 1)
    {
        bytes = validFile();
        for (size_t i = 1; i + 1 < size; i += 2)
            bytes[data[i] % bytes.size()] = data[i + 1];
    }
    else
    {
        bytes.assign(data + 1, data + size);
    }
    const std::string& root = ScratchDirectory("conversation");
    if (!Qorv::Tools::WriteDiscFile(root, "CONV/ENG/Fuzz.cnv", bytes))
        std::abort();
    DiscScope disc(root);
    CObjectRegistry* previousRegistry = CObjectRegistry::spCurrentManager;
    CObjectRegistry registry;
    CObjectRegistry::spCurrentManager = &registry;
    ConversationManager::Init("CONV", "ENG", 0, 3);
    bool accepted = false;
    {
        LogWatch log;
        ConversationManager::QueueLoad("Fuzz");
        ConversationManager::PostLoadStream();
        accepted = log.Problems() == 0;
    }
    // Outside the watch: the fuzz disc has no string tables, so every tag is
    // reported missing from them.
    ConversationManager::PostInit();
    ConversationManager::Flush();
    ConversationManager::Shutdown();
    CObjectRegistry::spCurrentManager = previousRegistry;
    return accepted;
}

std::vector<SSeed> ConversationSeeds()
{
    // Control 0: the file as it stands; 1: the valid file, overwritten in place.
    return {{"groups", WithControl(0, validFile())}, {"mutate", {1, 0, 0}}};
}

} // namespace QorvFuzz
