/*
 * Runs jobs on their own threads and brings up the two fixed start-up scenes. Starting a job first
 * gives up the OpenGL context on the calling thread, then records the new thread in a list under a
 * mutex. The other job functions find it there by id, and finished threads are joined at the next
 * start or by a wait. The scene functions register a file, request the change and perform the
 * switch at once. The asset loader entry points do both: loading screen first, then the job.
 */
#include "Managers/GameSceneManager/SceneJobs.h"

#include "Debug/Diagnostics.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/GameSceneManager/SceneAssetPaths.h"
#include "Managers/ResourceManager/AssetLoader.h"
#include "Platform/WGL.h"
#include "WinFramework/GLContextGlobals.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    const char* const SOURCE = "SceneJobs";

    struct RunningJob
    {
        BackgroundJobId id = 0;
        std::thread thread;
        // Shared with the thread itself, so the flag stays valid for the job even after the record
        // has been erased from the list.
        std::shared_ptr<std::atomic<bool>> done;
    };

    std::mutex g_jobsMutex;
    std::vector<RunningJob> g_jobs;
    BackgroundJobId g_lastId = 0;

    // Joins the jobs that have already returned, so the list does not grow with every load.
    void JoinFinishedLocked()
    {
        // The caller holds g_jobsMutex. The flag is the last thing a job thread sets, so the join
        // here waits only for the thread to end, not for work.
        for (auto it = g_jobs.begin(); it != g_jobs.end();)
        {
            if (it->done->load(std::memory_order_acquire))
            {
                it->thread.join();
                it = g_jobs.erase(it);
            }
            else
                ++it;
        }
    }

    void ReleaseContextOnThisThread()
    {
        if (Platform::wglGetCurrentContext() != nullptr)
            Platform::wglMakeCurrent(MainDeviceContext ? *MainDeviceContext : nullptr, nullptr);
    }
}

BackgroundJobId StartSceneLoaderThread(BackgroundJob job)
{
    // Only set here; the job has to clear it, as LoadAssetsWithWorkers does at its end.
    AssetLoadingActive = true;
    {
        // Given up under the lock and before the job exists, so the job can never find the
        // context still current here.
        GLContextLock lock;
        ReleaseContextOnThisThread();
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    BackgroundJobId id = 0;
    {
        // Held until the record is in the list, so a job that finishes at once or starts another
        // job cannot meet a half-registered entry.
        std::lock_guard<std::mutex> lock(g_jobsMutex);
        JoinFinishedLocked();
        // Incremented before use, so the first id is 1 and 0 stays free to mean no job.
        id = ++g_lastId;
        std::thread thread([job = std::move(job), done, id] {
            // An exception leaving a thread function would end the whole program, so everything is
            // caught and reported here.
            try
            {
                if (job)
                    job();
            }
            catch (const std::exception& exception)
            {
                Debug::Diagnostic(SOURCE, "Background job " + std::to_string(id) + " failed: " + exception.what());
            }
            catch (...)
            {
                Debug::Diagnostic(SOURCE, "Background job " + std::to_string(id) + " failed.");
            }
            // Reached after a failure too, so a job that threw also counts as finished.
            done->store(true, std::memory_order_release);
        });
        g_jobs.push_back(RunningJob{id, std::move(thread), done});
    }
    return id;
}

bool IsBackgroundJobRunning(BackgroundJobId id)
{
    std::lock_guard<std::mutex> lock(g_jobsMutex);
    for (const RunningJob& job : g_jobs)
        if (job.id == id)
            return !job.done->load(std::memory_order_acquire);
    return false;
}

void WaitForBackgroundJob(BackgroundJobId id)
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(g_jobsMutex);
        for (auto it = g_jobs.begin(); it != g_jobs.end(); ++it)
            if (it->id == id)
            {
                // Taking the thread out and erasing the record under the lock gives it one owner,
                // so two waiters cannot join the same thread.
                thread = std::move(it->thread);
                g_jobs.erase(it);
                break;
            }
    }
    // Joined outside the lock: the job itself may start or query jobs.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
    else if (thread.joinable())
        thread.detach(); // a job waiting for itself: it ends on its own
}

void WaitForBackgroundJobs()
{
    // Looks at the list afresh each round, because a job being waited for may start others. The
    // lock is dropped before the wait, which takes it again.
    for (;;)
    {
        BackgroundJobId id = 0;
        {
            std::lock_guard<std::mutex> lock(g_jobsMutex);
            if (g_jobs.empty())
                return;
            id = g_jobs.front().id;
        }
        WaitForBackgroundJob(id);
    }
}

void LoadSplashScreenScene()
{
    GameSceneManager* manager = GameSceneManager::Get();
    if (manager == nullptr)
        return;
    manager->RegisterSceneFile(SceneAssetPaths::GetRootedPath(SPLASH_SCENE_PATH));
    manager->ChangeScene(SPLASH_SCENE_NAME);
    // A refused change (the file is missing or unreadable) leaves no pending scene to switch to.
    if (manager->IsChangeRequested())
        manager->SwitchToPendingScene();
}

void LoadLoadingScreenScene(bool switchNow)
{
    GameSceneManager* manager = GameSceneManager::Get();
    if (manager == nullptr)
        return;
    manager->RegisterSceneFile(SceneAssetPaths::GetRootedPath(LOADING_SCENE_PATH));
    if (!switchNow)
        return;
    manager->ChangeScene(LOADING_SCENE_NAME);
    if (manager->IsChangeRequested())
        manager->SwitchToPendingScene();
}

BackgroundJobId StartLoadingScreenAndAssetLoader(BackgroundJob assetLoader)
{
    // The switch comes first because it runs on this thread, which gives up the context in the
    // next step.
    LoadLoadingScreenScene(true);
    return StartSceneLoaderThread(std::move(assetLoader));
}

BackgroundJobId StartLoadingScreenAndAssetLoader()
{
    return StartLoadingScreenAndAssetLoader(&LoadAssetsThreaded);
}
