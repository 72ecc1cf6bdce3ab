#pragma once
// Work beside the main thread while the window keeps drawing: the one-time asset load behind
// the loading-screen scene, and a scene loaded into world 0 behind an overlay. Also the fixed
// start-up scenes. Every job thread is kept: WaitForBackgroundJobs joins them, and the program
// calls it before it shuts down the managers the jobs use.
//
// OpenGL: while AssetLoadingActive is set, a job uses the one context only while it holds
// GLContextMutex, made current on its own thread and released before unlocking.

#include <cstdint>
#include <functional>

using BackgroundJob = std::function<void()>;
// Names a started job; 0 names none.
using BackgroundJobId = std::uint64_t;

// Fixed scene files below the asset root, and the names ChangeScene takes for them.
constexpr const char* SPLASH_SCENE_PATH = "Scene\\Splash_Screen.scene";
constexpr const char* SPLASH_SCENE_NAME = "Splash_Screen.scene";
constexpr const char* LOADING_SCENE_PATH = "Scene\\LoadingScreenScene.scene";
constexpr const char* LOADING_SCENE_NAME = "LoadingScreenScene.scene";

// Sets AssetLoadingActive, releases the OpenGL context on the calling thread under
// GLContextMutex (it takes it again under the lock before its next render), then runs the job on
// a new thread. A job that throws is reported and ends its thread only.
BackgroundJobId StartSceneLoaderThread(BackgroundJob job);
// True until the job has returned.
bool IsBackgroundJobRunning(BackgroundJobId id);
// Blocks until that job has returned (at once for a finished or unknown id).
void WaitForBackgroundJob(BackgroundJobId id);
// Blocks until every job started so far has returned.
void WaitForBackgroundJobs();

// Registers the splash scene, changes to it and switches to it at once.
void LoadSplashScreenScene();
// Registers the loading-screen scene; with switchNow also changes and switches to it.
void LoadLoadingScreenScene(bool switchNow);
// The main loop's step for load mode 1: switches to the loading-screen scene, sets
// AssetLoadingActive and starts the threaded asset load (LoadAssetsThreaded) as a job, which
// clears AssetLoadingActive when it ends.
BackgroundJobId StartLoadingScreenAndAssetLoader();
// The same with another job in place of the asset load (tests drive the scene cycle with one).
BackgroundJobId StartLoadingScreenAndAssetLoader(BackgroundJob assetLoader);
