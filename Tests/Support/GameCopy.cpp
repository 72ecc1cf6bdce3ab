#include "Support/GameCopy.h"

namespace fs = std::filesystem;

namespace TestSupport
{
    fs::path GameCopy::BuiltGameRoot()
    {
#ifdef BREVITANE_GAME_ROOT
        return BREVITANE_GAME_ROOT;
#else
        return {};
#endif
    }

    GameCopy::GameCopy()
    {
        const fs::path built = BuiltGameRoot();
        fs::create_directories(RunFolder());
        fs::copy(built / "Assets", Assets(), fs::copy_options::recursive);
        fs::copy_file(built / "Bin" / "ContentSource.txt", _dir.Path() / "Game" / "Bin" / "ContentSource.txt");
    }

    WorkingFolder::WorkingFolder(const fs::path& path) : _previous(fs::current_path())
    {
        fs::current_path(path);
    }

    WorkingFolder::~WorkingFolder()
    {
        std::error_code error;
        fs::current_path(_previous, error);
    }
}
