/*
 * Runs a table of accepted and refused names through both overloads of Platform::IsPlainFileName.
 * The two must agree with the table, and the overload with a reason must leave it empty exactly
 * when the name is accepted.
 */
#include "Platform/FileSystem.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileSystem, OnlyPlainFileNamesStayInsideTheFolderTheyAreJoinedTo)
{
    using namespace std::string_literals;
    // The s suffix on the last name keeps its embedded null; as an ordinary literal it would end
    // at "Room".
    const struct
    {
        std::string name;
        bool plain;
    } cases[] = {
        {"Level1.scene", true},
        {"SS_Zuz_Run-WHITE2.audio", true},
        {"Room two.scene", true},
        {"a.b.c", true},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"a..b", false},
        {"../Escape", false},
        {"Sub/Room", false},
        {"Sub\\Room", false},
        {"Room/", false},
        {"/etc/passwd", false},
        {"\\\\server\\share", false},
        {"C:\\Windows", false},
        {"C:Room", false},
        {"Room:stream", false},
        {"Room\0.scene"s, false},
    };
    for (const auto& c : cases)
    {
        // Fresh for each name, so a reason left by a refused name cannot fail the next accepted
        // one.
        std::string why;
        EXPECT_EQ(Platform::IsPlainFileName(c.name, why), c.plain) << '"' << c.name << '"';
        EXPECT_EQ(Platform::IsPlainFileName(c.name), c.plain) << '"' << c.name << '"';
        EXPECT_EQ(why.empty(), c.plain) << '"' << c.name << "\": " << why;
    }
}
