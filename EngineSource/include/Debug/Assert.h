#pragma once
// Programming-error assertions, active in every build.
//
// ENGINE_ASSERT(cond && "Message") reports the condition text (which carries the
// message), the source file as a path below EngineSource/ and the line, then lets
// the run go on. It yields the condition's truth so callers can bail out:
//     if (!ENGINE_ASSERT(entity < ENTITYCOUNT && "Entity is out of range.")) return nullptr;
// Setting BREVITANE_ASSERT_ABORT=1 in the environment makes a failed assertion abort.

#include <cstddef>
#include <functional>
#include <string>

namespace Debug
{
    struct AssertionReport
    {
        std::string condition; // the condition text with its joined message
        std::string file;      // path below EngineSource/, e.g. "EngineSource/src/Math/Vector3D.cpp"
        int line = 0;
    };

    // Reports a failed assertion; always returns false.
    bool ReportAssertion(const char* condition, const char* file, int line);

    // Number of assertions that fired since the start (or the last reset); thread-safe.
    std::size_t AssertionCount();
    // The most recent report; empty when none fired.
    AssertionReport LastAssertion();
    void ResetAssertions();

    // Path of a source file below EngineSource/ ("EngineSource/src/..."), or the text unchanged.
    const char* SourcePathBelowEngine(const char* file);
}

#define ENGINE_ASSERT(cond) \
    (static_cast<bool>(cond) ? true : ::Debug::ReportAssertion(#cond, __FILE__, __LINE__))
