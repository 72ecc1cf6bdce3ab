// The collider's contact map against a std::map doing the same operations, small and large
// (a floor under a row of bodies).

#include "GameComponents/Core/ContactMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>

namespace
{
    using MathLib::Vector3D;

    void ExpectSame(const ContactMap& map, const std::map<Entity, Vector3D>& model)
    {
        ASSERT_EQ(map.size(), model.size());
        EXPECT_EQ(map.empty(), model.empty());
        // A std::map drops repeated keys, so a key that the iteration yields twice makes listed
        // smaller than the model.
        std::map<Entity, Vector3D> listed(map.begin(), map.end());
        ASSERT_EQ(listed.size(), model.size()) << "a key is listed twice";
        for (const auto& [key, normal] : model)
        {
            ASSERT_EQ(map.count(key), 1u) << key;
            EXPECT_EQ(map.at(key).x, normal.x) << key;
            EXPECT_EQ(listed.at(key).y, normal.y) << key;
        }
    }
}

TEST(ContactMap, BehavesAsAMapThroughGrowthEraseAndClear)
{
    // The 60 possible keys lie close together or far apart: up to 59, 413 or 3776.
    for (const Entity stride : {1u, 7u, 64u})
    {
        SCOPED_TRACE(stride);
        ContactMap map;
        std::map<Entity, Vector3D> model;
        std::uint32_t seed = 12345;
        // Unsigned arithmetic wraps at 32 bits. The low bits of such a generator repeat quickly,
        // so the draws below shift them away.
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int round = 0; round < 3; ++round)
        {
            for (int op = 0; op < 400; ++op)
            {
                const Entity key = (next() >> 8) % 60 * stride;
                const Vector3D normal(static_cast<float>(op), static_cast<float>(round), 0.0f);
                // The top three bits give 0 to 7: one case in eight erases, one goes through
                // operator[], and six insert.
                switch (next() >> 29)
                {
                case 0:
                    EXPECT_EQ(map.erase(key), model.erase(key));
                    break;
                case 1:
                    // On a missing key operator[] inserts a default vector first, in the map and
                    // in the model alike.
                    map[key].x += 1.0f;
                    model[key].x += 1.0f;
                    break;
                default:
                {
                    const auto [it, inserted] = map.try_emplace(key, normal);
                    const auto expected = model.try_emplace(key, normal);
                    EXPECT_EQ(inserted, expected.second);
                    EXPECT_EQ(it->first, key);
                    EXPECT_EQ(it->second.x, expected.first->second.x) << "the first normal stays";
                }
                }
                // This key is never present: with strides 1 and 7 it exceeds the largest key, and
                // with stride 64 it is no multiple of 64.
                EXPECT_EQ(map.count(key + 1000), 0u);
            }
            ExpectSame(map, model);
            // The same map goes on into the next round, so it must be fully usable after clear.
            map.clear();
            model.clear();
            ExpectSame(map, model);
            EXPECT_EQ(map.find(0), map.end());
        }
    }
}

TEST(ContactMap, MissingKeysAndCopies)
{
    ContactMap map;
    for (Entity e = 0; e < 30; ++e)
        map.try_emplace(e, Vector3D(0, 1, 0));
    EXPECT_THROW(map.at(30), std::out_of_range);
    const ContactMap& constant = map;
    EXPECT_THROW(constant.at(99), std::out_of_range);

    ContactMap copy = map;
    // One key leaves and one arrives, so the copy stays at 30 entries while the original must
    // notice neither change.
    copy.erase(3);
    copy[40] = Vector3D(1, 0, 0);
    EXPECT_EQ(map.size(), 30u);
    EXPECT_EQ(map.count(3), 1u);
    EXPECT_EQ(map.count(40), 0u);
    EXPECT_EQ(copy.size(), 30u);
    EXPECT_EQ(copy.at(40).x, 1.0f);
}
