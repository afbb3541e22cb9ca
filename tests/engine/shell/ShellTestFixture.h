#pragma once
// A shell under test: a recording GPU and render context for the draw
// queue's renderer, the draw queue and the engine's sequence kinds, and a
// log of the script calls ("lua" commands) chunks make.
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/Manager.h"
#include "engine/shell/ShellState.h"
#include "platform/gx/Gx.h"
#include "tests/support/RecordingGxBackend.h"
#include "tests/support/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QorvTest {

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Qorv::Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4));
        mpGpu = std::make_unique<RecordingGxBackend>();
        mpPrevious = Qorv::RenderContext::GetCurrent();
        mpContext = std::make_unique<Qorv::RenderContext>();
        Qorv::RenderContext::SetCurrent(mpContext.get());
        ASSERT_EQ(1, Qorv::Shell::Manager::Init());
        Qorv::Shell::CoreObjects::RegisterAll();
        spCalls = &mCalls;
    }
    void TearDown() override
    {
        spCalls = nullptr;
        Qorv::Shell::Manager::Clear();
        Qorv::Shell::Manager::Shutdown();
        Qorv::Shell::ShellState::SetCurrentChunk(nullptr);
        Qorv::RenderContext::SetCurrent(mpPrevious);
        mpContext.reset();
        mpGpu.reset();
        Qorv::Gx::Shutdown();
    }
    // Reads the source into a new chunk that records its script calls; null when the read fails.
    std::unique_ptr<Qorv::Shell::Chunk> Load(const Qorv::Tools::ShellData::SChunk& source)
    {
        auto chunk = std::make_unique<Qorv::Shell::Chunk>();
        if (ReadShellChunk(*chunk, ShellPayload(source)) != 1)
            return nullptr;
        chunk->SetScriptCallback(&ShellTest::Record);
        return chunk;
    }
    // Images without rasters draw nothing: give every bank entry a texture of its own.
    static void GiveTextures(Qorv::Shell::Chunk& chunk)
    {
        Qorv::Shell::ImageBank& bank = chunk.GetImageBank();
        for (unsigned i = 0; i < bank.GetCount(); ++i)
            if (Qorv::Shell::ImageBankEntry* entry = bank.Find(bank.GetAt(i).muId); !entry->mpTexture)
                entry->mpTexture = Qorv::Texture::Create();
    }
    static void Record(const char* function, int) { spCalls->push_back(function); }
    std::string Calls()
    {
        std::string all;
        for (const std::string& call : mCalls)
            all += (all.empty() ? "" : " ") + call;
        mCalls.clear();
        return all;
    }

    std::vector<std::string> mCalls;
    static inline std::vector<std::string>* spCalls = nullptr;

private:
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(16384);
    std::unique_ptr<Qorv::RenderContext> mpContext;
    Qorv::RenderContext* mpPrevious = nullptr;
    std::unique_ptr<RecordingGxBackend> mpGpu;
};

// A frame whose entry commands make the script calls named.
inline Qorv::Tools::ShellData::SFrame CallingFrame(std::initializer_list<const char*> calls)
{
    Qorv::Tools::ShellData::SFrame frame;
    for (const char* call : calls)
        frame.commands.push_back({"lua", {call}});
    return frame;
}

} // namespace QorvTest
