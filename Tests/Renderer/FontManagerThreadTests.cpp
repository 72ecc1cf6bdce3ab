// The font registry is used from the loader and scene-load threads while the main thread asks
// for the default font.

#include "Renderer/Font/Font.h"
#include "Renderer/Font/FontManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Four threads request the same fonts from one FontManager while the main thread polls for the
// default font, and all must end up with the same Font pointer.
TEST(FontManagerThreadTest, ThreadsAskingForFontsGetOneFontPerNameAndSize)
{
    FontManager manager;
    manager.RegisterFontFile("Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    std::atomic<bool> go{false};
    std::vector<Font*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Spinning on the flag lets the threads start their requests close together.
            while (!go)
                std::this_thread::yield();
            for (unsigned size = 10; size < 14; ++size)
                manager.GetFont("Sans", size);
            seen[t] = manager.GetFont("Sans", 10);
        });
    go = true;
    Font* firstDefault = nullptr;
    while (firstDefault == nullptr)
        firstDefault = manager.GetDefaultFont();
    for (auto& thread : threads)
        thread.join();
    for (Font* font : seen)
        EXPECT_EQ(font, seen[0]);
    EXPECT_EQ(manager.GetDefaultFont(), firstDefault);
    // Each thread asks for size 10 first, so the default has that size whichever thread wins.
    EXPECT_EQ(firstDefault->GetSize(), 10.0f);
}
