/*
 * Saves the rendered back buffer as numbered PNG files at a fixed interval. The constructor takes
 * folder and interval from the environment, and an empty folder string is the switch that turns
 * everything off. AfterRender counts frames, decides whether a shot is due and refreshes the copy
 * of the newest one after Write succeeds. Files are built under a temporary name and then renamed,
 * so a reader doesn't meet a half-written picture.
 */
#include "WinFramework/Screenshots.h"

#include "Debug/Diagnostics.h"
#include "WinFramework/FrameTimer.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace
{
    const char* const SOURCE = "Screenshots";
}

ScreenshotTaker::ScreenshotTaker(int width, int height) : _width(width), _height(height)
{
    if (const char* folder = std::getenv("BREVITANE_SCREENSHOT_DIR"); folder != nullptr && *folder != '\0')
        _folder = folder;
    if (const char* seconds = std::getenv("BREVITANE_SCREENSHOT_SECONDS"); seconds != nullptr)
    {
        char* end = nullptr;
        const double value = std::strtod(seconds, &end);
        // strtod leaves end at the start when it finds no number, so "abc", "0" and "-2" keep the
        // default, while "2.5s" gives 2.5.
        if (end != seconds && value > 0.0)
            _interval = value;
    }
    if (!IsEnabled())
        return;
    std::error_code error;
    std::filesystem::create_directories(_folder, error);
    if (error)
    {
        Debug::Diagnostic(SOURCE, "Cannot make the folder \"" + _folder + "\": " + error.message() +
                                      "; no screenshots are taken.");
        // Emptying the folder makes IsEnabled false, so later AfterRender calls return at once.
        _folder.clear();
    }
}

void ScreenshotTaker::AfterRender()
{
    if (!IsEnabled() || _width <= 0 || _height <= 0)
        return;
    ++_frames;
    const double now = FrameTimer::GetTimeSinceStartDouble();
    // The first shot depends on the frame count alone; the clock matters once _written is above 0.
    // With an interval of 5, a shot at 12.0 makes the next one due at 17.0.
    if (_frames < FIRST_FRAME || (_written > 0 && now < _nextTime))
        return;
    // Time and number advance before the write, so a failed shot also waits a full interval and
    // leaves a gap in the numbering.
    _nextTime = now + _interval;
    ++_written;
    char name[32];
    std::snprintf(name, sizeof name, "screenshot-%04llu.png", static_cast<unsigned long long>(_written));
    const std::string shot = _folder + "/" + name;
    if (!Write(shot))
        return;
    std::error_code error;
    std::filesystem::copy_file(shot, _folder + "/latest.png.tmp", std::filesystem::copy_options::overwrite_existing,
                               error);
    if (!error)
        std::filesystem::rename(_folder + "/latest.png.tmp", _folder + "/latest.png", error);
}

bool ScreenshotTaker::Write(const std::string& path) const
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 3);
    // Rows must be packed without padding to fit the buffer: at width 3 a row is 9 bytes, but the
    // default alignment of 4 would make OpenGL step 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, _width, _height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows start at the bottom; PNG's at the top.
    stbi_flip_vertically_on_write(1);
    const std::string temporary = path + ".tmp";
    const bool written = stbi_write_png(temporary.c_str(), _width, _height, 3, pixels.data(), _width * 3) != 0;
    // The flip flag is global to the image writer, so it is put back for other users.
    stbi_flip_vertically_on_write(0);
    std::error_code error;
    if (written)
        std::filesystem::rename(temporary, path, error);
    if (!written || error)
    {
        std::filesystem::remove(temporary, error);
        Debug::Diagnostic(SOURCE, "Cannot write \"" + path + "\".");
        return false;
    }
    return true;
}
