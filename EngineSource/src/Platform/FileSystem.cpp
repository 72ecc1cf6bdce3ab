/*
 * Turns path texts into native ones and runs file queries, capped reads, deletion and directory
 * scans on them. Each function that reaches the file system normalises its path itself, so callers
 * may pass either kind of separator. File system errors come back as return values, with
 * std::filesystem used through its error_code overloads, which do not throw for them. The result
 * of a read can go to FileReadProblem with the same cap to get a message.
 */
#include "Platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
            // Written only when the text so far does not end in one, so "..\Assets//a" becomes
            // "../Assets/a". A separator at the very start is kept, which leaves absolute paths
            // absolute.
            if (native.empty() || native.back() != '/')
                native.push_back('/');
        }
        return native;
    }

    std::string FileNameOf(const std::string& path)
    {
        const std::size_t last = path.find_last_of("\\/");
        // A path ending in a separator gives an empty name.
        return last == std::string::npos ? path : path.substr(last + 1);
    }

    // The first test that matches sets the reason, so "../a" is reported for its separator; why
    // keeps its old text when the name is accepted. A name such as "a..b" is refused too.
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

    bool PathExists(const std::string& path)
    {
        struct stat info;
        // lstat looks at a symbolic link itself, so a dangling link counts as present here, while
        // FileExists follows the link and reports false.
        return ::lstat(NormalizePath(path).c_str(), &info) == 0;
    }

    namespace
    {
        // Closes a descriptor on every way out, an exception included.
        struct Descriptor
        {
            explicit Descriptor(int fd) : fd(fd) {}
            ~Descriptor()
            {
                if (fd >= 0)
                    ::close(fd);
            }
            // A copy would close the same descriptor twice.
            Descriptor(const Descriptor&) = delete;
            Descriptor& operator=(const Descriptor&) = delete;
            int fd;
        };
    }

    FileRead ReadWholeFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes)
    {
        bytes.clear();
        // Plain descriptors, not stdio streams: fopen takes a process-wide lock on the list of
        // open streams, which would serialise the asset loader's workers. Opened before the
        // checks, so the path is walked once: O_NONBLOCK keeps a pipe from blocking the open and
        // the read, O_NOCTTY keeps a terminal from becoming the process's own.
        const Descriptor file(::open(NormalizePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (file.fd < 0)
            return FileRead::NotFound;
        struct stat info;
        // Asks the open descriptor, not the path, so type and size belong to the file read below
        // even if the path is replaced meanwhile.
        if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
            return FileRead::NotRegular;
        const std::uint64_t size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
        if (size > maxBytes)
            return FileRead::TooLarge;

        // One byte of room past the size seen: a read that leaves room is the end of the file (a
        // regular file reads short only there); a file that grew meanwhile is read on up to the cap.
        const std::size_t cap = static_cast<std::size_t>(maxBytes);
        bytes.resize(static_cast<std::size_t>(size) + 1);
        std::size_t used = 0;
        while (true)
        {
            // A full buffer means the file may go on. With a cap of 10 and a file that grew from 4
            // bytes to 20, the buffer goes from 5 to 10 to 11; the 11th byte proves the cap is
            // exceeded, and the check after the loop refuses the file.
            if (used == bytes.size())
            {
                if (used > cap)
                    break;
                bytes.resize(std::min(used * 2, cap + 1));
            }
            const ssize_t got = ::read(file.fd, &bytes[used], bytes.size() - used);
            // A signal interrupted the call before any byte arrived, so nothing is lost by
            // repeating it.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                bytes.clear();
                return FileRead::ReadError;
            }
            if (got == 0)
                break;
            used += static_cast<std::size_t>(got);
            // A file of 100 bytes has a buffer of 101, so one read normally ends the loop here
            // without a second call.
            if (used < bytes.size())
                break;
        }
        bytes.resize(used);
        if (bytes.size() > cap)
        {
            bytes.clear();
            return FileRead::TooLarge;
        }
        return FileRead::Read;
    }

    std::string FileReadProblem(FileRead result, std::uint64_t maxBytes)
    {
        switch (result)
        {
        case FileRead::Read: return {};
        case FileRead::NotFound: return "cannot be opened";
        case FileRead::NotRegular: return "is not a regular file";
        case FileRead::ReadError: return "cannot be read";
        case FileRead::TooLarge: break;
        }
        // Reached for TooLarge. The division rounds down: a cap of 1572864 bytes is reported as 1
        // MiB.
        constexpr std::uint64_t MIB = 1024 * 1024;
        if (maxBytes >= MIB)
            return "is larger than " + std::to_string(maxBytes / MIB) + " MiB";
        return "is larger than " + std::to_string(maxBytes) + " bytes";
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
        // A separate error code keeps an entry whose type cannot be read from ending the walk;
        // that entry is left out.
        auto add = [&](const fs::directory_entry& entry) {
            std::error_code statusError;
            if (entry.is_regular_file(statusError))
                files.push_back(NormalizePath(entry.path().string()));
        };
        if (recursive)
        {
            fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
            // On failure increment sets error and the loop ends with the files gathered so far,
            // where ++ would throw. Folders behind symbolic links are not entered, since the
            // option to follow them is not set.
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
