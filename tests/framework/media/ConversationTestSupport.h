#pragma once
// Fixture of the conversation tests: the object model, a scratch disc with
// conversation files, string tables with the line texts, sound switched on,
// the conversation manager initialised and the skip buttons read from a fake
// pad. Time moves only through Advance (simulated milliseconds).
#include "engine/input/Controller.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/text/ConversationFileWriter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CConversation;
class CGameMode;

namespace QorvTest {

class ConversationTest : public ObjectModelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes CONV/ENG/<group>.cnv and loads it through the manager's load queue.
    bool LoadGroup(const std::string& group, const std::vector<Qorv::Tools::SConversationSource>& conversations);
    // Loads one group "Test" of conversations, each (name, line count) with lines
    // tagged <name>_1, <name>_2 ... spoken by "SPK"; returns them in order.
    std::vector<CConversation*> Load(const std::vector<std::pair<std::string, unsigned int>>& specs);
    // A conversation placed the way the level loader places one: created, the
    // given properties (name -> text) read, post-stuffed; the eight switches
    // not given take their defaults.
    CConversation* MakePlaced(const std::string& name, const std::map<std::string, std::string>& properties = {});
    // Adds string-table texts (tag -> text) and reloads the level table.
    void SetTexts(const std::map<std::string, std::string>& texts);
    void Advance(unsigned int milliseconds); // then one manager update
    void Frame();                            // one manager update, no time

    // The fake pad: the value of a button now and at the previous evaluation.
    static void SetButton(unsigned int button, int now, int previous);

    std::unique_ptr<DiscScratch> mpDisc;
    std::map<std::string, std::string> mTexts;
    std::vector<std::string> mScriptCalls;
};

// Calls of the script seam ("name") land in this list while a ConversationTest runs.
std::vector<std::string>& ConversationScriptCalls();

} // namespace QorvTest
