#pragma once
// Proof that a game ran where nobody watches (under Xvfb): when BREVITANE_SCREENSHOT_DIR names a
// folder, the rendered frame is written there as PNG ("screenshot-0001.png", and the newest
// also as "latest.png") after the first frames and then every BREVITANE_SCREENSHOT_SECONDS
// seconds (default 5). Nothing happens without the variable.

#include <cstdint>
#include <string>

class ScreenshotTaker
{
public:
    static constexpr std::uint64_t FIRST_FRAME = 30;
    static constexpr double DEFAULT_INTERVAL_SECONDS = 5.0;

    // The frame buffer's size in pixels.
    ScreenshotTaker(int width, int height);

    // After the frame is rendered, before the swap, with the context current.
    void AfterRender();

    bool IsEnabled() const { return !_folder.empty(); }

private:
    // Reads the back buffer and writes it through a temporary file; false when it failed.
    bool Write(const std::string& path) const;

    std::string _folder;
    double _interval = DEFAULT_INTERVAL_SECONDS;
    int _width = 0;
    int _height = 0;
    std::uint64_t _frames = 0;
    std::uint64_t _written = 0;
    double _nextTime = 0.0;
};
