#pragma once
// A headless run of the game program as the tests look at it (its debug
// output, pictures, sound capture and saves), and the cache that lets one
// run serve every test and test process of a build that asks for it. The
// demo's long run (world/DemoRun.h) and the scenes (scenes/SceneRun.h) are
// made through it.
#include "tests/support/WavAnalysis.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace QorvTest {

struct SViewRect
{
    unsigned int x = 0, y = 0, w = 0, h = 0;
    bool Contains(unsigned int px, unsigned int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    // The part of the rectangle from (left %, top %) of its size, width % wide
    // and height % high: where a subject stands in a view of any size.
    SViewRect Percent(unsigned int left, unsigned int top, unsigned int width, unsigned int height) const
    {
        return {x + w * left / 100, y + h * top / 100, w * width / 100, h * height / 100};
    }
};

// A picture the program wrote, from the top left.
struct SShot
{
    std::vector<uint8_t> maRgba;
    unsigned int muWidth = 0; // the frame's: a wide screen's picture is read back to its 4:3 frame
    unsigned int muHeight = 0;
    unsigned int muShownWidth = 0; // the picture's as written, at the shape the player saw

    // The pixel (x, y).
    const uint8_t* Pixel(unsigned int x, unsigned int y) const { return &maRgba[(size_t(y) * muWidth + x) * 4]; }
    // Pixels in [x0, x1) x [y0, y1) whose colour (r, g, b) passes the test.
    template <class Test>
    unsigned int Count(unsigned int x0, unsigned int y0, unsigned int x1, unsigned int y1, Test test) const
    {
        unsigned int n = 0;
        for (unsigned int y = y0; y < y1 && y < muHeight; ++y)
            for (unsigned int x = x0; x < x1 && x < muWidth; ++x)
            {
                const uint8_t* p = Pixel(x, y);
                n += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    }
    template <class Test>
    unsigned int Count(const SViewRect& area, Test test) const
    {
        return Count(area.x, area.y, area.x + area.w, area.y + area.h, test);
    }
    // How much narrower than the frame's pixels the 2D is drawn: 3/4 in a
    // picture written wider than its frame (a 16:9 screen's), else 1.
    float Squeeze() const { return muShownWidth > muWidth ? 0.75f : 1.0f; }
    // The w x h box about the point (x, y) of a 640 x 480 menu drawn over the
    // view, narrowed about the view's middle as the picture's 2D is.
    SViewRect MenuBox(const SViewRect& view, int x, int y, int w, int h) const
    {
        const float middle = float(view.x) + 0.5f * float(view.w);
        const float cx = middle + (float(view.x) + float(view.w) * float(x) / 640.0f - middle) * Squeeze();
        SViewRect box;
        box.w = unsigned(float(view.w) * float(w) / 640.0f * Squeeze());
        box.h = view.h * unsigned(h) / 480;
        box.x = unsigned(cx) - box.w / 2;
        box.y = view.y + view.h * unsigned(y) / 480 - box.h / 2;
        return box;
    }
    // Reads a PNG file; false (and empty) when there is none.
    bool Read(const std::string& path);
};

struct SProgramRun : SShot // the last frame shown
{
    int miStatus = -1; // the exit status; -1 when the program did not exit, 124 when the time limit stopped it
    std::string mLog;
    SWavData mWav;
    bool mbCaptured = false;
    std::map<std::string, std::string> mSaves; // the save directory's files at exit, by name

    // View n's rectangle as the view manager was given it, from the last screen
    // layout the run logged; all zero when it logged none for that view.
    SViewRect View(unsigned int n) const;
};

// View n's rectangle from the last screen layout a run's debug output shows.
SViewRect ViewFromLog(const std::string& log, unsigned int n);

// The players' aliens' flat violet, in light or shade: blue over red over
// green (the sky, the ground and the walls have more green than red).
bool IsAlienViolet(const uint8_t* rgb);
// The pixels of that colour inside the rectangle.
unsigned int AlienVioletIn(const SShot& shot, const SViewRect& view);

// Fails the test unless each line stands in the log, each after the one before.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines);
// How often the text stands in the log.
size_t CountInLog(const std::string& log, const std::string& text);
// The log with each run's own directory under the cache (in the capture's
// path, which the debug level logs) written "/RUN/": two runs' logs compare.
std::string WithoutRunDirectory(const std::string& log);

// A file's bytes; "" when it cannot be read.
std::string ReadTextFile(const std::string& path);
// Sizes and times of the files under the directory: what a run's output may depend on.
std::string FileStamps(const std::string& directory);
// Hex of a text's hash, for cache names.
std::string HashName(const std::string& text);

// What a run leaves in its directory (log, shot.png, capture.wav, saves/) read into run.
void ReadProgramRun(const std::string& directory, SProgramRun& run);

// One run of the program for key, made once per build of the program and the
// demo disc and shared through the cache (build/<preset>/demo-runs/) by every
// test process that asks for the same key: processes that miss together wait
// on the entry's lock for the one that runs it, and a finished run is renamed
// into the cache whole, so a reader never sees half of one. arguments(root)
// gives the program's options; the run adds "--save-dir root/saves
// --screenshot root/shot.png --wav root/capture.wav" and collects the output
// as root/log. arrange(root, log) lays the directory out before it is kept;
// read(directory, kept) reads it: the cache entry, or, for a failed run
// (which is not kept), its own directory before that is removed. Returns the
// exit status (0 for a run found in the cache). With cached false the run is
// made afresh and kept nowhere.
int RunProgramCached(const std::string& key, const std::function<std::string(const std::string& root)>& arguments,
                     const std::function<void(const std::string& root, const std::string& log)>& arrange,
                     const std::function<void(const std::string& directory, bool kept)>& read, bool cached = true);

} // namespace QorvTest
