#pragma once
// Path texts as the game builds them ("..\Assets\Scene\Level1.scene", "../../Assets//Data/x.json")
// turned into paths this operating system opens, and directory scans in a fixed order.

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

    // Deletes a file. A file that is not there is no error. On another failure error
    // receives the system's reason and false is returned.
    bool RemoveFile(const std::string& path, std::string& error);

    // The regular files below folder (and its sub-folders when recursive), as normalised
    // paths sorted by their bytes, so results never depend on the file system's order.
    // A folder that cannot be read gives the files found so far.
    std::vector<std::string> ScanDirectory(const std::string& folder, bool recursive);
}
