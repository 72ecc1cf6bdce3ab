// The program as a whole, on fresh copies of the assembled sample content: start-up and
// shut-down order, the frame loop's reaction to the game's requests, the splash's hand-over to
// the loading screen, bad content, and the real executable under the display.

#include "Architecture/ECS/Core.h"
#include "EditorHub/EditorHub.h"
#include "Platform/WGL.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/GameSceneManager/SceneAssetPaths.h"
#include "GameComponents/Graphics/cSprite.h"
#include "Platform/Window.h"
#include "Support/AssertionWatch.h"
#include "Support/GameCopy.h"
#include "Support/GameWindowFixture.h"
#include "Tools/ContentBuilder/ContentImages.h"
#include "WinFramework/GLContextGlobals.h"
#include "WinFramework/GameProgram.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace TestSupport;

namespace
{
    struct FrameRecord
    {
        std::uint64_t frame = 0;
        std::int32_t sceneIndex = 0;
    };

    // Runs the game in this process on a fresh content copy; the hooks see every step.
    class GameProgramTest : public ::testing::Test
    {
    protected:
        // A fatal failure in here makes googletest skip the test body, so a machine without a
        // display or a built content tree stops before the game is started.
        void SetUp() override
        {
            ASSERT_TRUE(RequireDisplay());
            ASSERT_FALSE(GameCopy::BuiltGameRoot().empty()) << "The content tree was not built.";
        }

        // Returns the program's exit code. The folder object is a named local, so it lasts until
        // RunGame has returned and relative paths such as "../Assets/" resolve from the copy's run
        // folder for the whole run.
        int Run(const GameProgramHooks& hooks)
        {
            WorkingFolder folder(_game.RunFolder());
            return RunGame(Platform::GetModuleHandleW(nullptr), Platform::SW_SHOW, hooks);
        }

        // Uses the manager without a null check, so call it from the frame hooks, while the scene
        // manager exists, and not before or after the run.
        static std::int32_t SceneIndex() { return GameSceneManager::Get()->GetCurrentSceneIndex(); }
        static std::size_t WorldEntityCount() { return Core::Get().GetWorld(0)->GetLivingEntities().size(); }

        // googletest builds a new fixture object for each test, so tests do not share a copy.
        // Several runs inside one test do share it.
        GameCopy _game;
    };

    // Reads in binary so that two results can be compared byte for byte. A file that cannot be
    // opened gives an empty string.
    std::string ReadText(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
}

TEST_F(GameProgramTest, StartsUpAndShutsDownInOrderAndAGameQuitFinishesItsFrame)
{
    std::vector<std::string> steps;
    std::vector<std::uint64_t> pumped;
    std::vector<FrameRecord> presented;
    GameProgramHooks hooks;
    // The hooks capture the test's locals by reference. Those outlive the run because RunGame is
    // called and returns inside the test.
    hooks.onStep = [&](const std::string& step) { steps.push_back(step); };
    hooks.onPumped = [&](std::uint64_t frame) { pumped.push_back(frame); };
    // A request made in frame 4's update still lets that frame be presented: frames 0 to 4 make
    // five presented frames, and pump 5 is the sixth and last.
    hooks.onUpdate = [&](std::uint64_t frame) {
        if (frame == 4)
            GameSceneManager::Get()->RequestQuit();
    };
    // Starts at a value other than the expected 0, so a handle that cannot be read fails the check
    // instead of passing by accident.
    float firstFrameTime = -1.0f;
    hooks.onPresented = [&](std::uint64_t frame) {
        presented.push_back({frame, SceneIndex()});
        // The hub hands out an untyped block, so the float is copied out bytewise. This has to
        // happen inside the hook, since the hub is cleaned up during shut-down.
        void* block = nullptr;
        if (frame == 0 && EditorHub::Get()->ModifyData(block, 0, 44))
            std::memcpy(&firstFrameTime, block, sizeof firstFrameTime);
    };

    EXPECT_EQ(Run(hooks), 0);
    EXPECT_EQ(firstFrameTime, 0.0f) << "the frame time of the first frame, in handle 44";

    // Compared as one sequence, so a missing, extra or swapped step fails. "DragAcceptFiles"
    // belongs to both halves. The shut-down half is not a plain mirror of the start-up: background
    // jobs are awaited first, the context is made current before the resource managers go, and the
    // window is destroyed only just before "Exit". A step added to the program has to be added
    // here at its place.
    const std::vector<std::string> expected = {
        "FrameTimer::Init", "LoadGameConfig", "WindowSettings", "CreateGameWindow", "CreateDebugConsole",
        "SetBorderlessFullscreen", "InitGlew", "ShowWindow", "EditorHub", "EditorLink::SubscribeEditorRequests",
        "Renderer2D", "MainGLContext", "DragAcceptFiles", "Core::Init", "MemoryManager", "CreateResourceManagers",
        "SetWindowIcon", "GameTagList::Load", "GameSceneManager", "CreateInputDevices", "AudioEngine::Init",
        "EnableWindowFocusPause", "LoadGraphicsEssentials", "LoadSplashScreenScene", "Core::SetWorldFlags",
        // shut-down
        "WaitForBackgroundJobs", "MakeContextCurrent", "DragAcceptFiles", "GameTagList::Save",
        "DestroyInputDevices", "ShutdownResourceManagers", "Core::Shutdown", "EventHandlerMap::Clear",
        "EditorHub::Cleanup", "DisableWindowFocusPause", "MemoryManager::CleanUp", "AudioEngine::Shutdown",
        "ReleaseDebugConsole", "DestroyGameWindow", "Exit"};
    EXPECT_EQ(steps, expected);
    // The frame of the request is drawn; the next one stops right after its pump.
    EXPECT_EQ(pumped, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5}));
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_EQ(presented.size(), 5u);
    EXPECT_EQ(presented.back().frame, 4u);
    for (const FrameRecord& record : presented)
        EXPECT_EQ(record.sceneIndex, COMMON_SPLASH_SCREEN) << "frame " << record.frame;
}

TEST_F(GameProgramTest, ASceneChangeDrawsItsFrameAndNoFurtherFrameOfTheOldScene)
{
    std::vector<FrameRecord> presented;
    std::uint64_t changeFrame = 0;
    GameProgramHooks hooks;
    hooks.onUpdate = [&](std::uint64_t frame) {
        GameSceneManager& scenes = *GameSceneManager::Get();
        if (frame == 3)
        {
            // The scene file is registered first, and the change then asks for it by its bare file
            // name.
            scenes.RegisterSceneFile(SceneAssetPaths::GetResourcePath("MainMenu.scene"));
            scenes.ChangeScene("MainMenu.scene");
            changeFrame = frame;
        }
        // Five frames after the change are enough to show that the new scene stays. Frames 0 to 8
        // give the nine records expected below.
        if (frame == 8)
            scenes.RequestQuit();
    };
    hooks.onPresented = [&](std::uint64_t frame) { presented.push_back({frame, SceneIndex()}); };

    EXPECT_EQ(Run(hooks), 0);
    ASSERT_EQ(presented.size(), 9u);
    // The index was read at presentation: frames 0 to 3 must report the splash, including frame 3
    // that asked for the change, and frames 4 to 8 the main menu.
    for (const FrameRecord& record : presented)
        EXPECT_EQ(record.sceneIndex, record.frame <= changeFrame ? COMMON_SPLASH_SCREEN : COMMON_MAIN_MENU)
            << "frame " << record.frame;
}

TEST_F(GameProgramTest, ARestartFinishesItsFrameAndLoadsTheSceneAgain)
{
    std::vector<std::set<Entity>> living; // world 0's entities as each frame's update sees them
    std::vector<std::uint64_t> presented;
    Entity added = 0;
    GameProgramHooks hooks;
    hooks.onUpdate = [&](std::uint64_t frame) {
        // Created before this frame's snapshot is taken, so living[1] already contains it while
        // living[0] holds the scene's own entities alone.
        if (frame == 1)
            added = Core::Get().CreateEntity("Runtime Entity", false);
        living.push_back(Core::Get().GetWorld(0)->GetLivingEntities());
        // Requested after the snapshot, so living[2] is the world just before the reload and
        // living[3] the first one after it.
        if (frame == 2)
            GameSceneManager::Get()->RequestRestart();
        if (frame == 5)
            GameSceneManager::Get()->RequestQuit();
    };
    hooks.onPresented = [&](std::uint64_t frame) { presented.push_back(frame); };

    EXPECT_EQ(Run(hooks), 0);
    // Fatal, because the checks below index the snapshots up to 5.
    ASSERT_EQ(living.size(), 6u);
    EXPECT_EQ(presented, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5}));
    // No reset: the entity a frame added survives (a reset empties the world). The
    // initialisation ran: the scene's own entities were made anew.
    EXPECT_EQ(living[2].size(), living[0].size() + 1);
    // If the scene has n entities, both snapshots hold n + 1: the reload replaces the n old ones
    // and keeps the added one.
    EXPECT_EQ(living[3].size(), living[2].size());
    EXPECT_EQ(living[3].count(added), 1u);
    // Without the added entity only the n reloaded ones remain, and none of their ids may occur in
    // the first snapshot.
    std::set<Entity> reloaded = living[3];
    reloaded.erase(added);
    for (Entity e : reloaded)
        EXPECT_EQ(living[0].count(e), 0u) << "entity " << e << " was not made anew";
    // Nothing changes between frames 3 and 5, so the one request led to one reload and not to a
    // reload in later frames too.
    EXPECT_EQ(living[5], living[3]);
}

// The splash of the sample content, with its logos' tweens shortened in this copy: each logo is
// shown in turn, the splash's own hand-over asks for the loading screen with the asset loader,
// and the load ends in the main menu.
TEST_F(GameProgramTest, TheSplashShowsItsLogosThenTheLoadingScreenLoadsTheMainMenu)
{
    ASSERT_TRUE(_game.SetSplashLogoTimes(0.05f, 0.15f));
    const char* const LOGOS[] = {"Corvane", "CorvaneCopyright", "Vell Kora", "FMOD"};
    // A logo that was never found has no entry. Reading it with operator[] then gives 0, which
    // fails the opacity check.
    std::map<std::string, float> mostOpaque; // each logo's highest sprite alpha on the splash
    // Gets one entry per update, starting with frame 0, so a frame number can be used as the index
    // after the run.
    std::vector<FrameRecord> updated;
    std::uint64_t handOverFrame = 0;
    bool handedOver = false;
    bool loadingSeenActive = false;
    // Begins true and is and-ed in each loading-screen frame, so one frame with a load mode still
    // set spoils it for good. The flag above works the other way: one frame with an active loader
    // is enough.
    bool modeClearedBeforeLoading = true;
    const auto start = std::chrono::steady_clock::now();
    GameProgramHooks hooks;
    hooks.onUpdate = [&](std::uint64_t frame) {
        GameSceneManager& scenes = *GameSceneManager::Get();
        const std::int32_t index = SceneIndex();
        updated.push_back({frame, index});
        // Between frames the main thread holds the context only while no loader may use it.
        if (AssetLoadingActive.load())
        {
            EXPECT_EQ(Platform::wglGetCurrentContext(), nullptr) << "frame " << frame;
        }
        else if (frame > 0)
        {
            EXPECT_NE(Platform::wglGetCurrentContext(), nullptr) << "frame " << frame;
        }
        if (index == COMMON_LOADING_SCREEN)
        {
            loadingSeenActive = loadingSeenActive || AssetLoadingActive.load();
            modeClearedBeforeLoading = modeClearedBeforeLoading && scenes.GetLoadMode() == LOAD_MODE_NONE;
        }
        // The deadline ends a load that hangs. The run then stops in some other scene, and the
        // check of the last updated scene reports it.
        if (index == COMMON_MAIN_MENU || std::chrono::steady_clock::now() - start > std::chrono::seconds(90))
            scenes.RequestQuit();
    };
    // After the frame's update: what the splash script and the tween players made of it.
    hooks.onPresented = [&](std::uint64_t frame) {
        GameSceneManager& scenes = *GameSceneManager::Get();
        // The logos are looked up by name in the splash only. Frames of later scenes must not add
        // to the recorded alphas.
        if (SceneIndex() != COMMON_SPLASH_SCREEN)
            return;
        Core& core = Core::Get();
        for (const char* logo : LOGOS)
            if (const cSprite* sprite = core.GetComponent<cSprite>(core.FindEntityByName(logo)))
                mostOpaque[logo] = std::max(mostOpaque[logo], sprite->SpriteColor.w);
        // Latches the first frame in which the splash has asked for the asset loader. Later frames
        // must not move it, because the scene order is checked around exactly this frame.
        if (!handedOver && scenes.GetLoadMode() == LOAD_MODE_ASSET_LOADER)
        {
            handedOver = true;
            handOverFrame = frame;
            EXPECT_TRUE(scenes.IsChangeRequested());
        }
    };

    EXPECT_EQ(Run(hooks), 0);
    for (const char* logo : LOGOS)
        EXPECT_GT(mostOpaque[logo], 0.99f) << logo << " was never fully shown";
    // Fatal, because without a hand-over handOverFrame would still be 0 and the index checks below
    // would look at the wrong frames.
    ASSERT_TRUE(handedOver) << "the splash never handed over";
    // The hand-over's frame finishes on the splash; the next pass is the loading screen.
    ASSERT_GT(updated.size(), handOverFrame + 1);
    EXPECT_EQ(updated[handOverFrame].sceneIndex, COMMON_SPLASH_SCREEN);
    EXPECT_EQ(updated[handOverFrame + 1].sceneIndex, COMMON_LOADING_SCREEN);
    // The loader has to be seen running in at least one loading-screen update, which rules out a
    // loading screen that passes without a load.
    EXPECT_TRUE(loadingSeenActive);
    EXPECT_TRUE(modeClearedBeforeLoading);
    EXPECT_EQ(updated.back().sceneIndex, COMMON_MAIN_MENU) << "the asset load did not end in the main menu";
    EXPECT_FALSE(AssetLoadingActive.load());
}

TEST_F(GameProgramTest, TheTagFileIsRewrittenOnlyWhenItWasReadOrMissing)
{
    const fs::path tags = _game.Assets() / "Data" / "GameTags.json";
    // The tag file in the source tree. A run writes to its own copy, so this one has to read the
    // same before and after.
    const fs::path sourceTags = fs::path(TESTS_SOURCE_DIR) / ".." / "Assets" / "Data" / "GameTags.json";
    const std::string sourceBefore = ReadText(sourceTags);
    GameProgramHooks quitAtOnce;
    // Quits in frame 0, so each run is a start-up, one frame and a shut-down, and the shut-down is
    // where the tags are saved.
    quitAtOnce.onUpdate = [](std::uint64_t) { GameSceneManager::Get()->RequestQuit(); };

    struct Case
    {
        const char* name;
        const char* text; // null: no file
        bool keptAsItWas;
    };
    // The second text is cut off in the middle of the list; the third is valid JSON with a number
    // where the list belongs. Both must be left on disk as they are, so that a file the program
    // could not read is not overwritten with an empty or partial list.
    const Case cases[] = {
        {"read whole", "{\"List Of Tags\":[\"Player\",\"Ground\"]}", false},
        {"does not parse", "{\"List Of Tags\":[\"Player\",", true},
        {"wrong type", "{\"List Of Tags\":7}", true},
        {"missing", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one copy, so the file left by the previous run is removed first. For the
        // "missing" case that is the whole preparation.
        fs::remove(tags);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the game reads it.
        if (c.text != nullptr)
            std::ofstream(tags) << c.text;
        EXPECT_EQ(Run(quitAtOnce), 0);
        ASSERT_TRUE(fs::exists(tags));
        const std::string after = ReadText(tags);
        if (c.keptAsItWas)
        {
            // The kept cases have a text, so the pointer is not null here.
            EXPECT_EQ(after, c.text);
        }
        else
        {
            EXPECT_NE(after.find("\"List Of Tags\""), std::string::npos) << after;
            // A tag that was read must come back out. The "missing" case has no earlier tags, so
            // only the key of the list is checked for it.
            if (c.text != nullptr)
            {
                EXPECT_NE(after.find("\"Ground\""), std::string::npos) << after;
            }
        }
    }
    EXPECT_EQ(ReadText(sourceTags), sourceBefore);
}

// Bad content: the program says what is wrong and either runs on defaults or ends with 1.
TEST_F(GameProgramTest, BadContentIsReportedAndNeverCrashes)
{
    struct Case
    {
        const char* name;
        // Applied to the fresh copy before the run starts.
        std::function<void(const GameCopy&)> damage;
        int exitCode;
        const char* said; // part of the diagnostic; empty: nothing in particular
    };
    // Only the loss of the whole asset tree ends the program with 1. A single missing or
    // unreadable file lets it run on with exit code 0.
    const Case cases[] = {
        {"no asset tree", [](const GameCopy& game) { fs::remove_all(game.Assets()); }, 1, "No asset folder"},
        {"no configuration", [](const GameCopy& game) { fs::remove(game.Assets() / "Data" / "GameConfig.json"); }, 0,
         ""},
        {"configuration does not parse",
         [](const GameCopy& game) { std::ofstream(game.Assets() / "Data" / "GameConfig.json") << "{\"Window Width\":"; },
         0, "GameConfig.json"},
        {"splash scene missing",
         [](const GameCopy& game) { fs::remove(game.Assets() / "Scene" / "Splash_Screen.scene"); }, 0,
         "Splash_Screen.scene"},
        {"scene list missing",
         [](const GameCopy& game) { fs::remove(game.Assets() / "Data" / "GameSceneManager.json"); }, 0,
         "GameSceneManager.json"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy for each case, since the damage is not undone and would otherwise reach the next
        // case.
        GameCopy game;
        c.damage(game);
        int frames = 0;
        GameProgramHooks hooks;
        hooks.onUpdate = [&](std::uint64_t frame) {
            // Counts the updates that were reached. A quit in frame 3 gives 4, and a start-up that
            // fails leaves 0.
            frames = static_cast<int>(frame) + 1;
            if (frame == 3)
                GameSceneManager::Get()->RequestQuit();
        };
        ::testing::internal::CaptureStdout();
        AssertionWatch assertions;
        // Neither of the expected codes, so it cannot be mistaken for a result of the run.
        int code = -1;
        {
            WorkingFolder folder(game.RunFolder());
            code = RunGame(Platform::GetModuleHandleW(nullptr), Platform::SW_SHOW, hooks);
        }
        // The capture ends before the first check, so failure messages reach the real output and
        // can quote what the game printed.
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, c.exitCode) << out;
        EXPECT_EQ(frames, c.exitCode == 0 ? 4 : 0);
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        // Bad content must be dealt with as a reported condition, not by tripping an assertion on
        // the way.
        EXPECT_EQ(assertions.Fired(), 0u) << assertions.LastCondition();
    }
}

// ---- The real executable, started the way run.sh starts it ----

namespace
{
    struct Pixel
    {
        int r = 0, g = 0, b = 0;
    };

    // The tolerance holds for each channel separately and is inclusive: with 12, a pixel that is
    // 12 off in all three channels still matches.
    bool Near(Pixel p, int r, int g, int b, int tolerance)
    {
        return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
    }

    // Turns a 0 to 1 colour value into a byte value. The added half rounds to nearest: 0.5 gives
    // 127.5 + 0.5 = 128, and 1.0 gives 255.
    int Channel(float value) { return static_cast<int>(value * 255.0f + 0.5f); }
}

TEST(GameExecutableTest, ShowsTheSplashLogosAndEndsWithZeroWhenTheWindowCloses)
{
    ASSERT_TRUE(RequireDisplay());
    GameCopy game;
    const fs::path shots = game.RunFolder() / ".." / ".." / "Screenshots";
    const fs::path tags = game.Assets() / "Data" / "GameTags.json";
    // Set back by an hour so that the rewrite at shut-down is clearly later, even on a file system
    // with coarse time stamps.
    fs::last_write_time(tags, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // Read back rather than computed, so the later comparison uses the time as the file system
    // stored it.
    const auto tagsBefore = fs::last_write_time(tags);

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        // The child leaves with _exit so that it does not run the test program's exit handlers or
        // flush its copied output buffers. Code 97 means the folder could not be entered, 98 that
        // the executable could not be started.
        if (chdir(game.RunFolder().c_str()) != 0)
            _exit(97);
        // Set after the fork, so the test process keeps its own environment. The final 1 replaces
        // a value inherited from outside.
        setenv("BREVITANE_SCREENSHOT_DIR", shots.c_str(), 1);
        setenv("BREVITANE_SCREENSHOT_SECONDS", "0.2", 1);
        // Switches off the leak report at exit, which would otherwise change the exit code of an
        // address-sanitizer build. Other builds ignore the variable.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(BREVITANE_EXECUTABLE, BREVITANE_EXECUTABLE, static_cast<char*>(nullptr));
        _exit(98);
    }

    // The splash shows its logos in turn, each fully for a second: the first ("Corvane", 0.25
    // units above the view's centre) and the third ("FMOD", at the centre) are looked for in the
    // screenshots as they come. The view (1280 x 720 at 256 pixels a unit) is stretched over the
    // whole screen.
    bool firstLogoSeen = false;
    bool thirdLogoSeen = false;
    bool backgroundSeen = false;
    bool exited = false;
    int status = 0;
    int nextShot = 1;
    // A pass without a finished shot sleeps 100 ms, so the wait is limited to about 90 seconds.
    // The loop ends early once both logos were seen.
    for (int i = 0; i < 900 && !(firstLogoSeen && thirdLogoSeen); ++i)
    {
        // WNOHANG returns at once, with the child's id only if it has ended. That also reaps it,
        // so it must not be waited for or signalled again; the fatal check after the loop sees to
        // that.
        if (waitpid(child, &status, WNOHANG) == child)
        {
            exited = true;
            break;
        }
        char name[32];
        std::snprintf(name, sizeof name, "screenshot-%04d.png", nextShot);
        // A shot is complete once the next one exists (each is written whole, then renamed).
        char following[32];
        std::snprintf(following, sizeof following, "screenshot-%04d.png", nextShot + 1);
        if (!fs::exists(shots / name) || !fs::exists(shots / following))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        // Moves on before the picture is decoded, so one that cannot be read is skipped and not
        // tried again.
        ++nextShot;
        int width = 0, height = 0, channels = 0;
        // The last argument asks for three channels whatever the file holds, which is what the
        // stride of 3 in the lookup relies on.
        unsigned char* pixels = stbi_load((shots / name).c_str(), &width, &height, &channels, 3);
        if (pixels == nullptr)
            continue;
        // Rows are stored from the top: in a picture 1280 wide, (20, 20) starts at byte (20 * 1280
        // + 20) * 3 = 76860. The colour is copied out, so the results stay valid after the pixels
        // are freed.
        const auto at = [&](int x, int y) {
            const unsigned char* p = pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
            return Pixel{p[0], p[1], p[2]};
        };
        // Scales the view's 720 rows to the real picture. At 1920 x 1080 it is 1.5, so the first
        // logo is sampled 0.25 * 256 * 1.5 = 96 rows above the centre, at y = 444, and the third
        // 150 columns left of it, at x = 810.
        const float scaleY = static_cast<float>(height) / 720.0f;
        const int centreX = width / 2;
        const Pixel corner = at(20, 20);
        const Pixel first = at(centreX, height / 2 - static_cast<int>(0.25f * 256.0f * scaleY));
        const Pixel third = at(centreX - static_cast<int>(100 * scaleY), height / 2);
        stbi_image_free(pixels);
        const bool background = Near(corner, Channel(SPLASH_BACKGROUND.x), Channel(SPLASH_BACKGROUND.y),
                                     Channel(SPLASH_BACKGROUND.z), 6);
        if (Near(first, LOGO_ORANGE.r, LOGO_ORANGE.g, LOGO_ORANGE.b, 12))
        {
            firstLogoSeen = true;
            // The background counts only in a shot that also shows a logo, so an otherwise empty
            // splash does not satisfy it.
            backgroundSeen = backgroundSeen || background;
        }
        // The third logo is accepted only after the first, which checks their order as well.
        if (firstLogoSeen && Near(third, CREDIT_TEAL.r, CREDIT_TEAL.g, CREDIT_TEAL.b, 12))
        {
            thirdLogoSeen = true;
            backgroundSeen = backgroundSeen || background;
        }
    }
    ASSERT_FALSE(exited) << "the game ended during its splash";
    EXPECT_TRUE(firstLogoSeen) << "no screenshot shows the first logo";
    EXPECT_TRUE(thirdLogoSeen) << "no screenshot shows the third logo after the first";
    EXPECT_TRUE(backgroundSeen) << "the splash background is not around the logos";

    // Closing the window (the window manager's close, as SDL turns a terminate signal into).
    ASSERT_EQ(kill(child, SIGTERM), 0);
    bool ended = false;
    // Allows up to 300 * 100 ms, about 30 seconds, for an orderly shut-down.
    for (int i = 0; i < 300 && !ended; ++i)
    {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Runs before the fatal check below, which leaves the test. The blocking wait reaps the killed
    // child, so no process is left behind.
    if (!ended)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the game did not end after its window was closed";
    // The exit code has a meaning only after a normal exit. A child ended by a signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The tag file is written back into the assembled copy.
    EXPECT_GT(fs::last_write_time(tags), tagsBefore);
}
