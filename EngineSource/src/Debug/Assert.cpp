/*
 * Records failed assertions: condition, shortened path and line go to stderr and into a
 * last-failure record, and a counter goes up. A mutex guards the record and the counter is atomic,
 * so several threads may report. The report returns false unless the environment asks for an
 * abort.
 */
#include "Debug/Assert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Debug
{
    namespace
    {
        std::atomic<std::size_t> g_assertionCount{0};
        std::mutex g_lastMutex;
        AssertionReport g_last;

        bool AbortRequested()
        {
            // Read again at each failure, and only the first character counts: "1" aborts, "0" and
            // "true" do not.
            const char* value = std::getenv("BREVITANE_ASSERT_ABORT");
            return value != nullptr && value[0] == '1';
        }
    }

    const char* SourcePathBelowEngine(const char* file)
    {
        if (file == nullptr)
            return "";
        // The last occurrence wins so that a checkout inside a folder of the same name still works.
        const char* found = nullptr;
        // Searching on from p + 1 finds later matches, so
        // "EngineSource/old/EngineSource/src/A.cpp" gives "EngineSource/src/A.cpp".
        for (const char* p = std::strstr(file, "EngineSource/"); p != nullptr; p = std::strstr(p + 1, "EngineSource/"))
            found = p;
        return found != nullptr ? found : file;
    }

    bool ReportAssertion(const char* condition, const char* file, int line)
    {
        const char* path = SourcePathBelowEngine(file);
        {
            // Held while printing too, so the output lines come in the order in which the record
            // was set.
            std::lock_guard<std::mutex> lock(g_lastMutex);
            g_last.condition = condition;
            g_last.file = path;
            g_last.line = line;
            std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition, path, line);
            std::fflush(stderr);
        }
        g_assertionCount.fetch_add(1, std::memory_order_relaxed);
        if (AbortRequested())
            std::abort();
        return false;
    }

    std::size_t AssertionCount()
    {
        return g_assertionCount.load(std::memory_order_relaxed);
    }

    AssertionReport LastAssertion()
    {
        std::lock_guard<std::mutex> lock(g_lastMutex);
        return g_last;
    }

    void ResetAssertions()
    {
        std::lock_guard<std::mutex> lock(g_lastMutex);
        g_last = AssertionReport{};
        g_assertionCount.store(0, std::memory_order_relaxed);
    }
}
