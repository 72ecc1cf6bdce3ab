// The gameplay-script harness itself: a touch outlives the physics step in both passes, and the
// sound mix names what plays.

#include "Support/GameplayScene.h"

#include <gtest/gtest.h>

namespace
{
    // Reads a's contact map in each pass, from a script on an entity after the writer.
    class ContactReaderScript : public KVR_Behaviour
    {
    public:
        void FixedUpdate() override
        {
            ++fixedCalls;
            Read(fixedSeen);
        }
        void Update() override { Read(updateSeen); }
        void Read(int& seen)
        {
            const cCollider* collider = Core::Get().GetComponent<cCollider>(watched);
            if (collider && collider->isCollided && collider->contactMap.count(other) == 1)
                ++seen;
        }
        static inline Entity watched = 0;
        static inline Entity other = 0;
        static inline int fixedCalls = 0;
        static inline int fixedSeen = 0;
        static inline int updateSeen = 0;
    };
}

TEST(GameplayScene, ATouchOutlivesThePhysicsStepInBothPasses)
{
    TestSupport::GameplayScene scene;
    scene.scripts.registry.Register<ContactReaderScript>("ContactReader");
    const Entity a = scene.Body(TestSupport::Desc(0.0f, 10.0f, BodyType::Dynamic), "A");
    const Entity b = scene.Body(TestSupport::Desc(50.0f, 10.0f, BodyType::Static), "B");
    ContactReaderScript::watched = a;
    ContactReaderScript::other = b;
    ContactReaderScript::fixedCalls = ContactReaderScript::fixedSeen = ContactReaderScript::updateSeen = 0;
    scene.AddScripts(scene.world().CreateEntity("Reader", true), {"ContactReader"});

    scene.Touch(a, b, MathLib::Vector3D(0.0f, 1.0f, 0.0f));
    scene.Frames(3);
    // At 1/60 s the first frame gathers too little time for a fixed step.
    EXPECT_EQ(ContactReaderScript::fixedCalls, 2);
    EXPECT_EQ(ContactReaderScript::fixedSeen, 2);
    EXPECT_EQ(ContactReaderScript::updateSeen, 3);
    EXPECT_EQ(scene.Get<cCollider>(b)->contactMap.at(a).y, -1.0f) << "the other side sees the negated normal";

    scene.Untouch(a, b);
    scene.Frames(1);
    EXPECT_EQ(ContactReaderScript::updateSeen, 3);
}

TEST(GameplayScene, TheMixNamesThePlayingSounds)
{
    TestSupport::GameplayScene scene;
    cAudioSource walk;
    walk.SetAudioFile("Gravel2.audio");
    walk.SetisPlaying(true);
    cAudioSource land;
    land.SetAudioFile("LandedSFX.audio");
    land.SetisPlaying(true);
    EXPECT_EQ(scene.PlayingSounds(), (std::vector<std::string>{"Gravel2.audio", "LandedSFX.audio"}));
    walk.SetisPlaying(false);
    EXPECT_EQ(scene.PlayingSounds(), (std::vector<std::string>{"LandedSFX.audio"}));
}
