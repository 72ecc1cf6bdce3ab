#pragma once
// Hostile files and a guard against hangs: a FIFO where a loader expects a file (opening it for
// reading the ordinary way waits for a writer forever), sparse files that claim a huge size
// without taking the disk, and running a case on a thread of its own with a deadline.

#include <cstdint>
#include <filesystem>
#include <functional>

namespace TestSupport
{
    // A FIFO at path (sub-folders created); fails the test when it cannot be made.
    void MakeFifo(const std::filesystem::path& path);
    // A file of bytes zero bytes that occupies no disk space.
    void MakeSparseFile(const std::filesystem::path& path, std::uintmax_t bytes);

    // Runs work on a thread of its own; true when it ended within seconds. A case that hangs is
    // left behind on its thread, so the test reports it instead of hanging itself.
    bool FinishesWithin(double seconds, std::function<void()> work);
}
