// The in-place name compare the kept records use: equal exactly when std::string's == is, for
// every length class it reads differently (bytes, two half words, words with an overlapping
// last one) and a difference at any position.

#include "Managers/ResourceManager/ResourceTables.h"

#include <gtest/gtest.h>

#include <string>

TEST(SameRecordName, AgreesWithStringEqualityForEveryLengthAndDifferingPosition)
{
    const std::string alphabet = "Villager.sprite_Walk.anim-Idle.animstate";
    for (std::size_t length = 0; length <= 24; ++length)
    {
        const std::string name = alphabet.substr(0, length);
        SCOPED_TRACE(name);
        EXPECT_TRUE(SameRecordName(name, std::string(name)));
        for (std::size_t at = 0; at < length; ++at)
        {
            std::string other = name;
            other[at] = static_cast<char>(other[at] ^ 0x20);
            EXPECT_FALSE(SameRecordName(name, other)) << "differs at " << at;
            EXPECT_FALSE(SameRecordName(other, name)) << "differs at " << at;
        }
        EXPECT_FALSE(SameRecordName(name, name + "x"));
        if (length > 0)
        {
            EXPECT_FALSE(SameRecordName(name, name.substr(0, length - 1)));
        }
    }
    EXPECT_TRUE(SameRecordName(std::string("a\0b", 3), std::string("a\0b", 3)));
    EXPECT_FALSE(SameRecordName(std::string("a\0b", 3), std::string("a\0c", 3)));
}
