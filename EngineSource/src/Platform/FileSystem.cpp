#include "Platform/FileSystem.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Platform
{
    namespace
    {
        bool IsSeparator(char c)
        {
            return c == '\\' || c == '/';
        }
    }

    std::string NormalizePath(const std::string& path)
    {
        std::string native;
        native.reserve(path.size());
        for (char c : path)
        {
            if (!IsSeparator(c))
            {
                native.push_back(c);
                continue;
            }
            if (native.empty() || native.back() != '/')
                native.push_back('/');
        }
        return native;
    }

    std::string FileNameOf(const std::string& path)
    {
        const std::size_t last = path.find_last_of("\\/");
        return last == std::string::npos ? path : path.substr(last + 1);
    }

    bool IsPlainFileName(const std::string& name, std::string& why)
    {
        if (name.empty())
            why = "the name is empty";
        else if (name.find_first_of("/\\") != std::string::npos)
            why = "the name contains a folder separator";
        else if (name.find("..") != std::string::npos)
            why = "the name contains \"..\"";
        else if (name.front() == '.')
            why = "the name starts with \".\"";
        else if (name.find(':') != std::string::npos)
            why = "the name contains \":\"";
        else if (name.find('\0') != std::string::npos)
            why = "the name contains a NUL character";
        else
            return true;
        return false;
    }

    bool IsPlainFileName(const std::string& name)
    {
        std::string why;
        return IsPlainFileName(name, why);
    }

    bool FileExists(const std::string& path)
    {
        std::error_code error;
        return fs::is_regular_file(fs::path(NormalizePath(path)), error);
    }

    bool RemoveFile(const std::string& path, std::string& error)
    {
        std::error_code code;
        fs::remove(fs::path(NormalizePath(path)), code);
        if (!code || code == std::errc::no_such_file_or_directory)
            return true;
        error = code.message();
        return false;
    }

    std::vector<std::string> ScanDirectory(const std::string& folder, bool recursive)
    {
        std::vector<std::string> files;
        std::error_code error;
        const fs::path root(NormalizePath(folder));
        auto add = [&](const fs::directory_entry& entry) {
            std::error_code statusError;
            if (entry.is_regular_file(statusError))
                files.push_back(NormalizePath(entry.path().string()));
        };
        if (recursive)
        {
            fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
            for (; !error && it != fs::recursive_directory_iterator(); it.increment(error))
                add(*it);
        }
        else
        {
            fs::directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
            for (; !error && it != fs::directory_iterator(); it.increment(error))
                add(*it);
        }
        std::sort(files.begin(), files.end());
        return files;
    }
}
