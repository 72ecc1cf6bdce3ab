#pragma once
// Path texts as the game builds them ("..\Assets\Scene\Level1.scene", "../../Assets//Data/x.json")
// turned into paths this operating system opens, and directory scans in a fixed order.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
    // Both separators become "/" and runs of separators become one, so Windows-style
    // texts open here. Everything else (dots, letter case) stays as written.
    std::string NormalizePath(const std::string& path);

    // The text after the last separator, "\" or "/"; the whole text when it has none.
    std::string FileNameOf(const std::string& path);

    // Whether name, joined into a folder's path, names a file in that folder and nowhere else:
    // not empty, no separator of either kind, no "..", no leading "." (".", "..", hidden files),
    // no ":" (a drive letter or a stream on Windows) and no NUL (the system would cut the name
    // there). On refusal why says what is wrong.
    bool IsPlainFileName(const std::string& name, std::string& why);
    bool IsPlainFileName(const std::string& name);

    // True when the path names a regular file.
    bool FileExists(const std::string& path);
    // True when anything is at the path: a file, a folder, a pipe, a device.
    bool PathExists(const std::string& path);

    // How reading a whole file ended.
    enum class FileRead
    {
        Read,
        NotFound,   // nothing at the path, or the system refused to open it
        NotRegular, // a folder, a pipe, a device, a socket: never read, never waited on
        TooLarge,   // more bytes than the caller's cap
        ReadError,
    };

    // The one way an outside file is opened for reading. Opens path without blocking (a pipe
    // does not wait for a writer), refuses anything but a regular file, and reads at most
    // maxBytes into bytes (a file growing past the cap while read is refused too). bytes is
    // empty on any failure. May throw bad_alloc.
    FileRead ReadWholeFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes);
    // A short reason for a failed read, to follow the file's name in a diagnostic:
    // "is not a regular file", "is larger than 4 MiB", ... Empty for FileRead::Read.
    std::string FileReadProblem(FileRead result, std::uint64_t maxBytes);

    // Deletes a file. A file that is not there is no error. On another failure error
    // receives the system's reason and false is returned.
    bool RemoveFile(const std::string& path, std::string& error);

    // The regular files below folder (and its sub-folders when recursive), as normalised
    // paths sorted by their bytes, so results never depend on the file system's order.
    // A folder that cannot be read gives the files found so far.
    std::vector<std::string> ScanDirectory(const std::string& folder, bool recursive);
}
