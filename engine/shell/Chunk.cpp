/*
 * Runs the pages of one shell chunk: reads or clones them, hands commands to them and moves
 * between them. A page change normally takes two steps: GotoPage or a command stores the target,
 * and ChunkManager::ProcessQueuedTransitions later has the registered chunks carry it out, so a
 * page is not swapped in the middle of its own commands. _gotoPage then picks the exit and enter
 * animations, Update plays them in that order, and the page's commands run once the chunk turns
 * interactive. The current chunk in ShellState is shared, so Update, Render and ExecuteCommand set
 * it first.
 */
#include "engine/shell/Chunk.h"

#include "engine/core/io/SerialData.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/shell/ShellState.h"

#include <cstdlib>
#include <cstring>

namespace Qorv {
namespace Shell {

namespace {

// Stands in when no back callback is set, so the back command can call mpfBack without a null
// check.
void noBack(const char*, const char*, void*)
{}

bool isKeyword(const char* name, const char* keyword)
{
    return SameName(name, keyword);
}

// Sets the current chunk for a scope and puts the previous one back.
class CurrentChunkScope
{
public:
    explicit CurrentChunkScope(Chunk* chunk) : mpPrevious(ShellState::GetCurrentChunk())
    {
        ShellState::SetCurrentChunk(chunk);
    }
    ~CurrentChunkScope() { ShellState::SetCurrentChunk(mpPrevious); }
    CurrentChunkScope(const CurrentChunkScope&) = delete;
    CurrentChunkScope& operator=(const CurrentChunkScope&) = delete;

private:
    Chunk* mpPrevious;
};

} // namespace

Chunk::Chunk() : mpfBack(noBack)
{
    mFrameArrays.SetOwner(this);
    ChunkManager::RegisterChunk(this);
}

Chunk::~Chunk()
{
    // Comes first so that the manager can no longer reach a chunk that is being taken apart.
    ChunkManager::UnregisterChunk(this);
    // Objects may run code that asks for the current chunk while they go.
    {
        CurrentChunkScope scope(this);
        // Goes in the reverse of the order in which Read fills them.
        mPages.Clear();
        mFrameArrays.Clear();
        mImages.Clear();
    }
    if (muDictionary)
        RasterManager::GetInstance()->RemoveRef(muDictionary, nullptr);
    // Has to follow the scope above, whose end puts this chunk back as the current one if it was
    // current before.
    if (ShellState::GetCurrentChunk() == this)
        ShellState::SetCurrentChunk(nullptr);
}

int Chunk::Read(SerialData& data)
{
    ShellState::SetCurrentChunk(this);
    // Gives up the dictionary of an earlier Read before the pointer is overwritten.
    if (muDictionary)
        RasterManager::GetInstance()->RemoveRef(muDictionary, nullptr);
    muDictionary = RasterDictionaryFile::Read(data, nullptr);
    if (!muDictionary)
        return 0;
    if (!data.ReadU32(muCanvasWidth) || !data.ReadU32(muCanvasHeight))
        return 0;
    // Each part starts where the last one stopped in the stream, so this order is the file's
    // layout. A failure returns 0 and leaves the parts already read in place.
    if (!mImages.Read(data))
        return 0;
    if (!mFrameArrays.Read(data))
        return 0;
    return mPages.Read(data, this);
}

// ---- page changes

int Chunk::ResetToPage(const char* page)
{
    // Focus, running animations and history go at once, even if the page turns out not to exist
    // and 0 is returned.
    _dropFocus();
    mpActiveEnter = mpActiveExit = nullptr;
    muHistoryDepth = 0;
    return GotoPage(page, true);
}

int Chunk::GotoPage(const char* name, bool reset)
{
    Page* page = mPages.Find(name);
    if (!page)
        return 0;
    // The first page is shown immediately, as there is nothing to leave; later ones wait for
    // FlushQueue. A second request before the flush replaces the first.
    if (!mpCurrentPage)
        _gotoPage(page, true);
    else
        _queue(page, reset ? kQueueReset : kQueueForward);
    return 1;
}

void Chunk::_queue(Page* page, EQueuedMode mode)
{
    mpQueuedPage = page;
    meQueuedMode = mode;
}

void Chunk::FlushQueue()
{
    if (!mpQueuedPage)
        return;
    Page* page = mpQueuedPage;
    const EQueuedMode mode = meQueuedMode;
    // Cleared before the change is made, so that a page queued while _gotoPage runs is kept for
    // the next flush.
    mpQueuedPage = nullptr;
    meQueuedMode = kQueueNone;
    if (mode == kQueueReset)
        mpCurrentPage = nullptr; // no exit animation, nothing pushed
    _gotoPage(page, mode != kQueueBack);
}

void Chunk::_gotoPage(Page* page, bool forward)
{
    ShellState::SetCurrentChunk(this);
    Page* previous = mpCurrentPage;
    // Saved before the focus is cleared, because the history entry needs it for the way back.
    Sequence* previousFocus = mpFocus;
    SetCurrentFocus(nullptr);
    mpCurrentPage = page;
    mpActiveExit = nullptr;
    if (previous)
    {
        if (forward)
        {
            // When full, the entries move down one place and the depth drops by one, so the new
            // entry takes the last slot.
            if (muHistoryDepth == kHistorySize)
            {
                // Full: the oldest entry goes.
                std::memmove(&maHistory[0], &maHistory[1], (kHistorySize - 1) * sizeof(SHistory));
                --muHistoryDepth;
            }
            maHistory[muHistoryDepth++] = {previous, previousFocus};
        }
        AnimationState& exit = previous->GetExitAnimation();
        // With muCancelDirected set, only one animation plays: the enter animation going forward,
        // the exit animation going back. Without it both play, provided they are playable.
        if (exit.IsPlayable() && (!muCancelDirected || !forward))
        {
            mpActiveExit = &exit;
            exit.Reset();
        }
    }
    mpActiveEnter = nullptr;
    AnimationState& enter = page->GetEnterAnimation();
    if (enter.IsPlayable() && !(muCancelDirected && !forward))
    {
        mpActiveEnter = &enter;
        enter.Reset();
    }
    // Makes the next interactive Update count as the page's first, which is when its commands run.
    muWasInteractive = 0;
    page->Reset();
}

// ---- frame

void Chunk::Update(float dt)
{
    ShellState::SetCurrentChunk(this);
    // Lets commands issued from inside this update through ExecuteCommand, which otherwise
    // swallows them during a transition.
    muInUpdate = 1;
    // The enter animation waits until the exit pointer is cleared, and the update that clears it
    // advances neither.
    if (mpActiveExit)
    {
        if (mpActiveExit->IsDone())
            mpActiveExit = nullptr;
        else
            mpActiveExit->Update(dt);
    }
    else if (mpActiveEnter)
    {
        if (mpActiveEnter->IsDone())
            mpActiveEnter = nullptr;
        else
            mpActiveEnter->Update(dt);
    }
    const bool interactive = IsInteractive();
    // True only on the change from not interactive to interactive, so the page's commands do not
    // run every frame.
    if (!muWasInteractive && interactive && mpCurrentPage)
    {
        if (mpPendingFocus)
        {
            // After a back command the remembered focus wins: with focus events off,
            // SetCurrentFocus ignores whatever the page's commands ask for, and the saved sequence
            // is focused afterwards.
            muFocusEventsOn = 0;
            mpCurrentPage->ExecuteCommands(nullptr);
            muFocusEventsOn = 1;
            SetCurrentFocus(mpPendingFocus);
            mpPendingFocus = nullptr;
        }
        else
            mpCurrentPage->ExecuteCommands(nullptr);
    }
    muWasInteractive = interactive;
    if (interactive && mpCurrentPage)
        mpCurrentPage->Update(dt);
    muInUpdate = 0;
}

void Chunk::Render(float x, float y, float scaleX, float scaleY)
{
    ShellState::SetCurrentChunk(this);
    AnimationState* transition = mpActiveExit ? mpActiveExit : mpActiveEnter;
    if (transition)
        if (Frame* frame = transition->GetCurrentFrame())
            frame->Render(DrawInfo());
    if (IsInteractive() && mpCurrentPage)
        mpCurrentPage->Render(x, y, scaleX, scaleY);
}

// ---- focus and commands

void Chunk::SetCurrentFocus(Sequence* sequence)
{
    if (!muFocusEventsOn)
        return;
    if (mpFocus)
        mpFocus->ExecuteCommand("LOSEFOCUS", 0, nullptr);
    // The old sequence gets LOSEFOCUS while it is still the focus, the new one GAINFOCUS once it
    // is. Focusing the same sequence again sends both.
    mpFocus = sequence;
    if (mpFocus)
        mpFocus->ExecuteCommand("GAINFOCUS", 0, nullptr);
}

void Chunk::_dropFocus()
{
    SetCurrentFocus(nullptr);
}

// Offers a command to the focused sequence, then to the current page, then to the built-in
// keywords, stopping at the first that handles it. "stop" ends before all of them, so it goes no
// further.
int Chunk::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (!muInUpdate && !IsInteractive())
        return 1; // swallowed while a transition plays
    ShellState::SetCurrentChunk(this);
    if (isKeyword(name, "stop"))
        return 1;
    if (mpFocus && mpFocus->ExecuteCommand(name, argc, argv))
        return 1;
    if (mpCurrentPage && mpCurrentPage->ExecuteCommands(name))
        return 1;
    return _keyword(name, argc, argv) ? 1 : 0;
}

// The result does not tell success: gotopage and reset_to_page return 1 even for an unknown page,
// and the other keywords return 0 even when they did their work.
int Chunk::_keyword(const char* name, int argc, const char* const* argv)
{
    if (isKeyword(name, "setfocus"))
    {
        Sequence* found = argc == 1 && mpCurrentPage ? mpCurrentPage->FindSequence(argv[0]) : nullptr;
        if (found)
            SetCurrentFocus(found);
        return 0;
    }
    if (isKeyword(name, "gotopage"))
    {
        if (Page* page = argc == 1 ? mPages.Find(argv[0]) : nullptr)
        {
            if (mpCurrentPage)
                _queue(page, kQueueForward);
            else
                _gotoPage(page, true);
        }
        return 1;
    }
    if (isKeyword(name, "reset_to_page"))
    {
        if (argc != 1)
            return 1;
        // As in ResetToPage, focus and history are gone before the name is looked up.
        _dropFocus();
        mpActiveEnter = mpActiveExit = nullptr;
        muHistoryDepth = 0;
        if (Page* page = mPages.Find(argv[0]))
        {
            if (mpCurrentPage)
                _queue(page, kQueueReset);
            else
                _gotoPage(page, true);
        }
        return 1;
    }
    if (isKeyword(name, "back"))
    {
        const char* from = mpCurrentPage ? mpCurrentPage->GetName() : nullptr;
        if (muHistoryDepth == 0)
        {
            // A null target tells the callback that there is no page to return to.
            mpfBack(from, nullptr, mpBackContext);
            return 0;
        }
        const SHistory& top = maHistory[muHistoryDepth - 1];
        mpfBack(from, top.mpPage->GetName(), mpBackContext);
        _queue(top.mpPage, kQueueBack);
        // Survives the page change and is applied by Update when the page turns interactive. If it
        // is null, the page's own commands may choose the focus.
        mpPendingFocus = top.mpFocus;
        // Popped now, not at the flush: with A and B on the stack, two back commands before a
        // flush end at A.
        --muHistoryDepth;
        return 0;
    }
    if (isKeyword(name, "setcolor"))
    {
        if (Object* object = argc == 5 && mpCurrentPage ? mpCurrentPage->FindObject(argv[0]) : nullptr)
        {
            object->mDrawInfo.muRed = static_cast<uint8_t>(std::atoi(argv[1]));
            object->mDrawInfo.muGreen = static_cast<uint8_t>(std::atoi(argv[2]));
            object->mDrawInfo.muBlue = static_cast<uint8_t>(std::atoi(argv[3]));
            object->mDrawInfo.muAlpha = static_cast<uint8_t>(std::atoi(argv[4]));
        }
        return 0;
    }
    if (isKeyword(name, "setframe"))
    {
        if (Sequence* found = argc == 2 && mpCurrentPage ? mpCurrentPage->FindSequence(argv[0]) : nullptr)
            found->SetFrame(std::atoi(argv[1]));
        return 0;
    }
    if (isKeyword(name, "play"))
    {
        if (Sequence* found = argc == 1 && mpCurrentPage ? mpCurrentPage->FindSequence(argv[0]) : nullptr)
            found->Play();
        return 0;
    }
    if (isKeyword(name, "setframe_local"))
    {
        // Searches only the frame that is current in ShellState, where setframe searches the
        // current page.
        Frame* frame = ShellState::GetCurrentFrame();
        if (Sequence* found = argc == 2 && frame ? frame->FindSequence(argv[0]) : nullptr)
            found->SetFrame(std::atoi(argv[1]));
        return 0;
    }
    if (isKeyword(name, "lua"))
    {
        if (argc == 1 && mpfScript)
            mpfScript(argv[0], miGroupId);
        return 0;
    }
    return 0;
}

// ---- settings passed to the pages

void Chunk::SetGroupID(int id)
{
    miGroupId = id;
    for (Page* page = mPages.GetHead(); page; page = page->mpNext)
        page->SetGroupID(id);
}

void Chunk::SetLocalContextID(int id)
{
    miLocalContextId = id;
    // Unlike Update and Render, this puts the caller's current chunk back afterwards.
    CurrentChunkScope scope(this);
    for (Page* page = mPages.GetHead(); page; page = page->mpNext)
        page->SetLocalContextID(id);
}

void Chunk::SetPriorityLevel(uint16_t level)
{
    for (Page* page = mPages.GetHead(); page; page = page->mpNext)
        page->SetPriorityLevel(level);
}

void Chunk::OnEnable()
{
    for (Page* page = mPages.GetHead(); page; page = page->mpNext)
        page->OnEnable();
}

void Chunk::OnDisable()
{
    for (Page* page = mPages.GetHead(); page; page = page->mpNext)
        page->OnDisable();
}

void Chunk::SetAnimationLoopingDefault(bool loop)
{
    // Reaches the current page only, while the settings above go to every page.
    if (mpCurrentPage)
        mpCurrentPage->SetAnimationLoopingDefault(loop);
}

void Chunk::SetBackCallback(BackCallback callback, void* context)
{
    mpfBack = callback ? callback : noBack;
    mpBackContext = context;
}

// Copies the content only: ids, callbacks, current page and history are not carried over. Returns
// null if any part fails.
Chunk* Chunk::Clone() const
{
    auto* copy = new Chunk;
    if (!copy)
        return nullptr;
    CurrentChunkScope scope(copy);
    copy->muDictionary = muDictionary;
    // The dictionary is shared, so the copy needs its own reference. It is taken before anything
    // can fail, because deleting the copy releases one.
    if (muDictionary)
        RasterManager::GetInstance()->AddRef(muDictionary);
    copy->muCanvasWidth = muCanvasWidth;
    copy->muCanvasHeight = muCanvasHeight;
    bool ok = copy->mImages.CopyFrom(mImages);
    for (unsigned i = 0; ok && i < mFrameArrays.GetCount(); ++i)
    {
        FrameArray* array = mFrameArrays.GetAt(i)->Clone();
        ok = array && copy->mFrameArrays.Add(mFrameArrays.GetIdAt(i), array);
    }
    for (const Page* page = mPages.GetHead(); ok && page; page = page->mpNext)
    {
        Page* made = page->CloneFor(copy);
        if (made)
            copy->mPages.Add(made);
        // The first failure ends both loops, and the half-built copy is deleted below.
        ok = made != nullptr;
    }
    if (!ok)
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

// ---- ChunkManager

namespace {

Chunk* sapChunks[ChunkManager::kMaxChunks];
unsigned suChunkCount = 0;

} // namespace

void ChunkManager::RegisterChunk(Chunk* chunk)
{
    // Registering twice has no effect. A chunk that finds the table full is left out, and
    // ProcessQueuedTransitions does not visit it.
    if (!chunk || Has(chunk) || suChunkCount == kMaxChunks)
        return;
    sapChunks[suChunkCount++] = chunk;
}

void ChunkManager::UnregisterChunk(Chunk* chunk)
{
    for (unsigned i = 0; i < suChunkCount; ++i)
        if (sapChunks[i] == chunk)
        {
            // The last entry fills the gap, so order is not kept: removing B from A, B, C, D
            // leaves A, D, C.
            sapChunks[i] = sapChunks[--suChunkCount];
            return;
        }
}

void ChunkManager::ProcessQueuedTransitions()
{
    // The count is read again on each round, so a chunk registered during a flush is visited too.
    for (unsigned i = 0; i < suChunkCount; ++i)
        sapChunks[i]->FlushQueue();
}

unsigned ChunkManager::GetCount()
{
    return suChunkCount;
}

bool ChunkManager::Has(const Chunk* chunk)
{
    for (unsigned i = 0; i < suChunkCount; ++i)
        if (sapChunks[i] == chunk)
            return true;
    return false;
}

} // namespace Shell
} // namespace Qorv
