// Loads random and mutated conversation files through the conversation
// manager, then flushes them. The first input byte picks raw bytes or a valid
// file with the input's bytes written over it. Nothing may crash, leak or read
// out of bounds, whatever the bytes.
#include "engine/core/containers/LinkedList.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/memory/Memory.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CObjectRegistry.h"
#include "tools/lib/ConversationFileWriter.h"
#include "tools/lib/DiscWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string gRoot;

void InitOnce()
{
    Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
    CGameObject::InitGlobalLists();
    CObjectRegistry::spCurrentManager = new CObjectRegistry();
    char pattern[] = "/tmp/qorv-conversation-fuzz-XXXXXX";
    gRoot = mkdtemp(pattern) ? pattern : "/tmp";
    mkdir((gRoot + "/CONV").c_str(), 0700);
    mkdir((gRoot + "/CONV/ENG").c_str(), 0700);
    Qorv::FileIO::Init(Qorv::FileIO::kDeviceModeDisc, nullptr);
    ConversationManager::Init("CONV", "ENG", 0, 3);
}

const std::vector<uint8_t>& Template()
{
    static std::vector<uint8_t> file = Qorv::Tools::MakeConversationFile(
        {{"Intro", {{"SPK", "L1"}, {"SPK", "L2"}}}, {"Outro", {{"SPK", "L3"}}}, {"Empty", {}}});
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool sbReady = (InitOnce(), true);
    (void)sbReady;
    if (size < 1)
        return 0;
    std::vector<uint8_t> bytes;
    if (data[0] & 1)
    {
        bytes = Template();
        for (size_t i = 1; i + 1 < size; i += 2)
            bytes[data[i] % bytes.size()] = data[i + 1];
    }
    else
    {
        bytes.assign(data + 1, data + size);
    }
    if (!Qorv::Tools::WriteDiscFile(gRoot, "CONV/ENG/Fuzz.cnv", bytes))
        std::abort();
    Qorv::FileIO::SetDiscRoot(gRoot.c_str());
    ConversationManager::QueueLoad("Fuzz");
    ConversationManager::PostLoadStream();
    ConversationManager::PostInit();
    ConversationManager::Flush();
    return 0;
}
