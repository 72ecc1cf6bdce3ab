#pragma once
// A fresh copy of the assembled game tree (Game/Assets, Game/Bin/ContentSource.txt) in a
// temporary folder, and the working folder the game runs from (Game/Bin/Run), so a test may
// change or break the content and the game may rewrite its files without touching the build's
// tree or the source tree.

#include "Support/TempDir.h"

#include <filesystem>
#include <string>

namespace TestSupport
{
    class GameCopy
    {
    public:
        GameCopy();

        std::filesystem::path Assets() const { return _dir.Path() / "Game" / "Assets"; }
        std::filesystem::path RunFolder() const { return _dir.Path() / "Game" / "Bin" / "Run"; }
        // The build's assembled tree that was copied.
        static std::filesystem::path BuiltGameRoot();
        // Gives every logo of the copy's splash scene the tween times (seconds), so that the
        // splash hands over sooner; false when the scene cannot be read or written.
        bool SetSplashLogoTimes(float delayTime, float animateTime) const;

    private:
        TempDir _dir;
    };

    // Makes path the working folder for the object's life.
    class WorkingFolder
    {
    public:
        explicit WorkingFolder(const std::filesystem::path& path);
        ~WorkingFolder();
        WorkingFolder(const WorkingFolder&) = delete;
        WorkingFolder& operator=(const WorkingFolder&) = delete;

    private:
        std::filesystem::path _previous;
    };
}
