// Reads arbitrary "SHELLDATA" payloads into a chunk; an accepted one is shown
// on each of its pages, updated, sent commands, rendered (into a draw queue
// that is not set up, so its draws are skipped), copied and destroyed.
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/Objects.h"
#include "engine/shell/ShellState.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/shell/ShellDataWriter.h"

#include <cstdlib>
#include <memory>

namespace QorvFuzz {

namespace {

// Takes the chunk through its pages by name. The inner loop runs 12 steps over six commands, so a
// page gets each command twice, with an update before it and a render and queue flush after it.
void exercise(Qorv::Shell::Chunk& chunk)
{
    // A row is a command name and up to two arguments, with null for the ones it lacks. Arguments
    // must fill from the left, since the count below stops at the first null.
    const char* commands[][3] = {{"ACCEPT", nullptr, nullptr},  {"back", nullptr, nullptr},
                                 {"setframe", "Book", "2"},     {"play", "Flash", nullptr},
                                 {"setfocus", "Book", nullptr}, {"RIGHT", nullptr, nullptr}};
    for (Qorv::Shell::Page* page = chunk.GetPageBank().GetHead(); page; page = page->mpNext)
    {
        chunk.ResetToPage(page->GetName());
        for (int i = 0; i < 12; ++i)
        {
            chunk.Update(0.05f);
            const auto& command = commands[i % 6];
            // Counts the arguments of the row: "setframe" has both and gives 2, "play" has one and
            // gives 1, "ACCEPT" gives 0. The arguments passed on start one past the name.
            const int argc = command[2] ? 2 : command[1] ? 1 : 0;
            chunk.ExecuteCommand(command[0], argc, command + 1);
            chunk.Render(0.0f, 0.0f, 1.0f, 1.0f);
            chunk.FlushQueue();
        }
    }
}

} // namespace

bool ShellData(const uint8_t* data, size_t size)
{
    Qorv::Shell::ObjectFactory::Init();
    Qorv::Shell::CoreObjects::RegisterAll();
    Qorv::RasterManager* manager = Qorv::RasterManager::GetInstance();
    const uint32_t before = manager->GetDictionaryCount();
    Qorv::MemSerialData stream;
    stream.Open(const_cast<uint8_t*>(data), static_cast<unsigned int>(size), nullptr);
    bool accepted = false;
    {
        // The chunk lives in its own block so that it and its copy are gone before the factory
        // shuts down and before the dictionaries are counted.
        auto chunk = std::make_unique<Qorv::Shell::Chunk>();
        accepted = chunk->Read(stream) == 1;
        if (accepted)
        {
            exercise(*chunk);
            // The copy goes through the same steps after the original has been changed by them,
            // and dies first, while the original still exists.
            std::unique_ptr<Qorv::Shell::Chunk> copy(chunk->Clone());
            if (copy)
                exercise(*copy);
        }
    }
    Qorv::Shell::ObjectFactory::Shutdown();
    // Both chunks are destroyed by now, so the shell state must not go on naming one of them when
    // the next input starts.
    Qorv::Shell::ShellState::SetCurrentChunk(nullptr);
    // A chunk gives its texture dictionary back when it goes.
    if (manager->GetDictionaryCount() != before)
        std::abort();
    return accepted;
}

std::vector<SSeed> ShellDataSeeds()
{
    using namespace Qorv::Tools::ShellData;
    SChunk menu;
    menu.bankName = "Seed";
    menu.images = {{1, 16, 16}, {2, 8, 8}};
    SFrame book1, book2;
    book1.hasVariables = true;
    book1.variables = {{"movietype", "flipbook"}};
    book1.objects = {SObject::Image(1, 0, 0)};
    book2.objects = {SObject::Image(2, 4, 4)};
    SFrame flash;
    flash.hasVariables = true;
    flash.variables = {{"movietype", "oneshot"}};
    flash.objects = {SObject::Image(2, 0, 0)};
    flash.commands = {{"setframe_local", {"Book", "1"}}};
    SFrame spin;
    spin.hasVariables = true;
    spin.variables = {{"movietype", "animation"}, {"loop", "1"}};
    spin.objects = {SObject::Text("SPIN", 0, 0, 1)};
    SFrame main, options, enter;
    main.objects = {SObject::Image(1, 100, 100), SObject::Sequence(3, "Spin", 50, 50, 9), SObject::Text("PLAY", 0, 0)};
    main.commands = {{"lua", {"main"}}};
    options.objects = {SObject::Sequence(1, "Book", 10, 10), SObject::Sequence(2, "Flash", 20, 20)};
    options.objects[0].events = {{"GAINFOCUS", {{"setcolor", {"Book", "255", "0", "0", "255"}}}}};
    enter.objects = {SObject::Sequence(3, "Spin", 50, 50, 9)};
    menu.frameArrays = {
        {1, {book1, book2}}, {2, {flash, flash}}, {3, {spin, spin}}, {0, {main, options, enter, enter}}};
    // Array 0 has four frames: main, options and two of enter. The page ranges over 3 and 4 fall
    // on the enter frames, and {4, 3} runs them backwards.
    menu.pages = {{1, "Main", {{"ACCEPT", {{"gotopage", {"Options"}}}}}, {3, 4}, {4, 3}},
                  {2, "Options", {{"CANCEL", {{"back", {}}}}}, {0, 0}, {3, 4}}};
    std::vector<uint8_t> payload, empty;
    std::string error;
    Write(menu, payload, error);
    SChunk bare;
    bare.bankName = "Bare";
    bare.frameArrays = {{0, {SFrame()}}};
    bare.pages = {{1, "Only", {}, {0, 0}, {0, 0}}};
    Write(bare, empty, error);
    return {{"menu", payload}, {"bare", empty}};
}

} // namespace QorvFuzz
