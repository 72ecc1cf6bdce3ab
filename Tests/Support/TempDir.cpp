/*
 * Creates a uniquely named folder under the system's temporary directory, lets tests write and
 * read whole files byte for byte, and removes the tree on destruction.
 */
#include "Support/TempDir.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace TestSupport
{
    TempDir::TempDir()
    {
        static std::atomic<unsigned> counter{0};
        std::random_device device;
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            std::ostringstream name;
            name << "brevitane-test-" << ::getpid() << "-" << counter++ << "-" << device();
            auto candidate = base / name.str();
            // False means that the name already exists, so the next attempt draws another; other
            // errors throw at once.
            if (std::filesystem::create_directory(candidate))
            {
                _path = candidate;
                return;
            }
        }
        throw std::runtime_error("cannot create a temporary folder");
    }

    TempDir::~TempDir()
    {
        // With an error code, filesystem errors during removal do not throw, which would end the
        // program from a destructor.
        std::error_code error;
        std::filesystem::remove_all(_path, error);
    }

    std::filesystem::path TempDir::WriteFile(const std::string& relative, const std::string& text) const
    {
        const auto path = _path / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << text;
        return path;
    }

    std::string TempDir::ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
}
