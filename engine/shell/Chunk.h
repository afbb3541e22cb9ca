#pragma once
// One loaded shell menu. It shows one page at a time; a page change asked for
// while a page is shown is queued and applied by FlushQueue. Until shell data
// loads pages, a chunk knows the page names it was given with AddPage.
#include "engine/core/memory/Memory.h"

namespace Qorv {
namespace Shell {

class Chunk
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    static constexpr unsigned int kMaxPages = 32;
    static constexpr unsigned int kNameSize = 32; // characters with the terminator
    enum EQueuedMode : int
    {
        kQueueNone = -1,
        kQueueForward = 0,
        kQueueReset = 1,
        kQueueBack = 2
    };

    Chunk() = default;
    // A chunk that is the shell state's current chunk stops being it.
    ~Chunk();
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    // False when the name is null, too long or the bank is full.
    bool AddPage(const char* name);
    // 0 when no page has that name. With no current page the change happens
    // at once; else it is queued (reset or forward) and 1 is returned.
    int GotoPage(const char* page, bool reset);
    void FlushQueue();

    // The shown page's name, or null before the first page.
    const char* GetCurrentPage() const { return miCurrent < 0 ? nullptr : macPages[miCurrent]; }
    const char* GetQueuedPage() const { return miQueued < 0 ? nullptr : macPages[miQueued]; }
    EQueuedMode GetQueuedMode() const { return meQueuedMode; }

private:
    int _find(const char* name) const;

    char macPages[kMaxPages][kNameSize] = {};
    unsigned int muPageCount = 0;
    int miCurrent = -1;
    int miQueued = -1;
    EQueuedMode meQueuedMode = kQueueNone;
};

} // namespace Shell
} // namespace Qorv
