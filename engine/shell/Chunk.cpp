#include "engine/shell/Chunk.h"

#include "engine/shell/ShellState.h"

#include <cstring>

namespace Qorv {
namespace Shell {

Chunk::~Chunk()
{
    if (ShellState::GetCurrentChunk() == this)
        ShellState::SetCurrentChunk(nullptr);
}

bool Chunk::AddPage(const char* name)
{
    if (!name || std::strlen(name) >= kNameSize || muPageCount == kMaxPages)
        return false;
    std::strcpy(macPages[muPageCount++], name);
    return true;
}

// Page names match exactly; the first page of a name wins.
int Chunk::_find(const char* name) const
{
    if (!name)
        return -1;
    for (unsigned int i = 0; i < muPageCount; ++i)
    {
        if (std::strcmp(macPages[i], name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int Chunk::GotoPage(const char* page, bool reset)
{
    const int index = _find(page);
    if (index < 0)
        return 0;
    if (miCurrent < 0)
    {
        miCurrent = index;
        return 1;
    }
    miQueued = index;
    meQueuedMode = reset ? kQueueReset : kQueueForward;
    return 1;
}

void Chunk::FlushQueue()
{
    if (miQueued < 0)
        return;
    miCurrent = miQueued;
    miQueued = -1;
    meQueuedMode = kQueueNone;
}

} // namespace Shell
} // namespace Qorv
