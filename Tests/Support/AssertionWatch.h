#pragma once
// Observes engine assertions fired while the watch is alive.

#include "Debug/Assert.h"

#include <cstddef>
#include <string>

namespace TestSupport
{
    class AssertionWatch
    {
    public:
        AssertionWatch() : _start(Debug::AssertionCount()) {}

        std::size_t Fired() const { return Debug::AssertionCount() - _start; }
        // Condition text of the latest assertion, or "" when none fired during the watch.
        std::string LastCondition() const { return Fired() ? Debug::LastAssertion().condition : std::string(); }
        std::string LastFile() const { return Fired() ? Debug::LastAssertion().file : std::string(); }

    private:
        std::size_t _start;
    };
}
