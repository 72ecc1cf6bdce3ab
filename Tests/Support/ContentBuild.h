#pragma once
// The content builder run as the build runs it, and an assembled tree read back as bytes.
// E2E tests only: the builder's path comes from the E2E target's definitions.

#include "Support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>

namespace TestSupport
{
    // Exit code of the builder on source, writing out; its output lines go to log.
    inline int RunContentBuilder(const std::filesystem::path& source, const std::filesystem::path& out,
                                 const std::filesystem::path& log)
    {
        const std::string command = std::string("'") + BREVITANE_CONTENT_BUILDER + "' '" + source.string() + "' '" +
                                    BREVITANE_FONT_DIR + "' '" + out.string() + "' > '" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Relative path -> bytes of every file below root.
    inline std::map<std::string, std::string> TreeFiles(const std::filesystem::path& root)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                files[std::filesystem::relative(entry.path(), root).string()] = TempDir::ReadFile(entry.path());
        return files;
    }
}
