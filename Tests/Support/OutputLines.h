#pragma once
// Counting in captured standard output: how many lines were written, and how many of them
// come from one source.

#include <cstddef>
#include <string>

namespace TestSupport
{
    // The line breaks in text: one per line written.
    inline int CountLines(const std::string& text)
    {
        int lines = 0;
        for (char c : text)
            lines += c == '\n';
        return lines;
    }

    // The places where prefix stands in text ("[Source]" once per diagnostic line of Source).
    inline int CountLines(const std::string& text, const std::string& prefix)
    {
        int count = 0;
        for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
            ++count;
        return count;
    }
}
