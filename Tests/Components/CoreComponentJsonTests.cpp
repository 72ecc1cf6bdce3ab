// JSON bodies and setters of the transform, entity info, hierarchy, camera and light
// components.

#include "GameComponents/Core/cEntityInfo.h"
#include "GameComponents/Core/cHeirachy.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cCamera.h"
#include "GameComponents/Graphics/cGlobalLight.h"
#include "GameComponents/Graphics/cLights.h"
#include "Serialization/Serializer.h"
#include "Support/ComponentJsonText.h"
#include "Support/FloatBits.h"

#include <gtest/gtest.h>
#include <rttr/type>

#include <cfloat>
#include <cmath>
#include <string>

namespace
{
    using MathLib::Vector3D;

    template <typename T>
    std::string Write(const T& component)
    {
        return TestSupport::WriteComponentText(component);
    }

    // The text becomes the Serializer's document, in which the paths given to Deserialize, such as
    // "/T", are then looked up.
    void Load(const std::string& text) { TestSupport::LoadJsonText(text); }

    class ComponentJson : public ::testing::Test
    {
    protected:
        // Taken before each test body and released after it, because loading and writing JSON go
        // through the Serializer's shared state. The plain TEST cases for the setters use no JSON
        // and need no lock.
        std::unique_lock<Serializer::SharedJsonMutex> _lock = Serializer::LockShared();
    };
}

TEST(TransformSetters, KeepLocalAndGlobalInStep)
{
    cTransform t;
    // A local move carries the global position along, and m02 and m12 hold the x and y of the
    // translation.
    t.SetLocalPosition(Vector3D(2, 3, 1));
    EXPECT_EQ(t.globalPosition, Vector3D(2, 3, 1));
    EXPECT_EQ(t.localMatrix.m02, 2.0f);
    EXPECT_EQ(t.localMatrix.m12, 3.0f);

    cTransform g;
    g.dirty = false;
    g.worldMatrix.m02 = 99.0f; // marks whether the world matrix was rebuilt
    g.SetGlobalPosition(g.globalPosition, true);
    EXPECT_TRUE(g.dirty);
    EXPECT_EQ(g.worldMatrix.m02, 99.0f) << "no movement: nothing rebuilt";
    // With false as the second argument the global position and the world matrix follow, while the
    // local position stays at its default.
    g.SetGlobalPosition(Vector3D(5, 0, 1), false);
    EXPECT_EQ(g.localPosition, Vector3D(0, 0, 1));
    EXPECT_EQ(g.worldMatrix.m02, 5.0f);

    cTransform s;
    s.localScale = Vector3D(0.5f, 0.5f, 0);
    // The local scale follows by the ratio of new to old global scale: 2 / 1 times 0.5 gives 1.
    s.SetGlobalScale(Vector3D(2, 2, 0));
    EXPECT_EQ(s.localScale, Vector3D(1, 1, 0));
    cTransform n;
    // From a negative old global scale the ratio is not applied: 3 / -1 would give -3, yet the
    // local x stays 1.
    n.globalScale.x = -1.0f;
    n.SetGlobalScale(Vector3D(3, 1, 0));
    EXPECT_EQ(n.localScale.x, 1.0f);

    cTransform r;
    r.dirty = false;
    // So small a turn from 0 does not mark the transform dirty, but the local rotation still takes
    // the value.
    r.SetGlobalRotation(1e-8f);
    EXPECT_FALSE(r.dirty);
    EXPECT_EQ(r.localRotation, 1e-8f);

    cTransform reset;
    reset.SetLocalPosition(Vector3D(4, 4, 1));
    // The flag asks for the reset and is cleared by it. Only the global side returns to its
    // default; the local position stays.
    reset.resetGlobal = true;
    reset.SetResetGlobalTransform();
    EXPECT_EQ(reset.globalPosition, Vector3D(0, 0, 1));
    EXPECT_EQ(reset.localPosition, Vector3D(4, 4, 1));
    EXPECT_FALSE(reset.resetGlobal);
}

namespace
{
    // Compares bit patterns, because == would call two NaNs different and call 0 and -0 equal. One
    // of the cases below feeds NaN in on purpose.
    void ExpectSameBits(const cTransform& a, const cTransform& b)
    {
        using TestSupport::FloatBits;
        for (int i = 0; i < 9; ++i)
        {
            EXPECT_EQ(FloatBits(a.worldMatrix.m[i]), FloatBits(b.worldMatrix.m[i])) << "world " << i;
            EXPECT_EQ(FloatBits(a.localMatrix.m[i]), FloatBits(b.localMatrix.m[i])) << "local " << i;
        }
        const auto expectVector = [](const Vector3D& u, const Vector3D& w, const char* what) {
            EXPECT_EQ(FloatBits(u.x), FloatBits(w.x)) << what;
            EXPECT_EQ(FloatBits(u.y), FloatBits(w.y)) << what;
            EXPECT_EQ(FloatBits(u.z), FloatBits(w.z)) << what;
        };
        expectVector(a.globalPosition, b.globalPosition, "global position");
        expectVector(a.localPosition, b.localPosition, "local position");
        expectVector(a.globalScale, b.globalScale, "global scale");
        expectVector(a.localScale, b.localScale, "local scale");
        EXPECT_EQ(FloatBits(a.globalRotation), FloatBits(b.globalRotation));
        EXPECT_EQ(FloatBits(a.localRotation), FloatBits(b.localRotation));
        EXPECT_EQ(a.dirty, b.dirty);
    }

    // The matrices built afresh from the fields.
    cTransform Rebuilt(const cTransform& t)
    {
        // dirty is not copied, yet ExpectSameBits compares it, so a transform checked against this
        // one must have the same dirty state as a freshly built one.
        cTransform fresh;
        fresh.globalPosition = t.globalPosition;
        fresh.globalRotation = t.globalRotation;
        fresh.globalScale = t.globalScale;
        fresh.localPosition = t.localPosition;
        fresh.localRotation = t.localRotation;
        fresh.localScale = t.localScale;
        // The first argument selects the world matrix and the second the local one.
        fresh.RecomputeMatrices(true, true);
        return fresh;
    }
}

TEST(TransformSetters, OneGlobalWriteEqualsTheThreeSettersInTurn)
{
    // A target for the global fields. Each row is applied to a start at position (2, 3, 1),
    // rotation 0.5 and scale (2, 1, 0), so a value equal to those means no change.
    struct Case
    {
        const char* name;
        Vector3D position;
        float rotation;
        Vector3D scale;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"unchanged", Vector3D(2, 3, 1), 0.5f, Vector3D(2, 1, 0)},
        {"moved", Vector3D(2.5f, -3, 1), 0.5f, Vector3D(2, 1, 0)},
        {"moved less than epsilon", Vector3D(2 + 1e-7f, 3, 1), 0.5f, Vector3D(2, 1, 0)},
        {"turned", Vector3D(2, 3, 1), -1.25f, Vector3D(2, 1, 0)},
        {"turned less than epsilon", Vector3D(2, 3, 1), 0.5f + 1e-8f, Vector3D(2, 1, 0)},
        {"scaled", Vector3D(2, 3, 1), 0.5f, Vector3D(0.5f, 4, 0)},
        {"scaled to zero", Vector3D(2, 3, 1), 0.5f, Vector3D(0, 0, 0)},
        {"moved and scaled to zero", Vector3D(-1, 0, 1), 0.5f, Vector3D(0, 0, 0)},
        {"not a number", Vector3D(nan, 3, 1), nan, Vector3D(2, nan, 0)},
    };
    // Nine cases, each for a root and for a child, give 18 comparisons.
    for (const bool child : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (child ? ", child" : ", root"));
            cTransform start;
            // These values have to match the "unchanged" row, or that case would no longer test a
            // write without change.
            start.SetGlobalPosition(Vector3D(2, 3, 1), true);
            start.SetGlobalRotation(0.5f);
            start.SetGlobalScale(Vector3D(2, 1, 0));
            if (child) // local fields apart from the global ones
            {
                // Written straight into the fields, since the setters would keep local and global
                // in step. The local matrix is then rebuilt to match them.
                start.localPosition = Vector3D(0.25f, 1, 1);
                start.localScale = Vector3D(1, 0.5f, 0);
                start.RecomputeMatrices(false, true);
            }
            // Cleared so that the comparison also shows whether both ways mark the transform dirty
            // alike.
            start.dirty = false;
            start.worldMatrix.m[8] = 42.0f; // shows whether a matrix was left as it was
            start.localMatrix.m[8] = 43.0f;

            cTransform setters = start;
            // Position, rotation, scale is the order that the single call has to reproduce bit for
            // bit, including which matrices it leaves alone.
            setters.SetGlobalPosition(c.position, true);
            setters.SetGlobalRotation(c.rotation);
            setters.SetGlobalScale(c.scale);
            cTransform once = start;
            once.SetGlobalTransform(c.position, c.rotation, c.scale);
            ExpectSameBits(once, setters);
        }
}

TEST(TransformSetters, UnchangedFieldsStillReplaceAMatrixWrittenFromOutside)
{
    cTransform t;
    t.SetGlobalPosition(Vector3D(1, 2, 1), true);
    t.SetGlobalScale(Vector3D(3, 1, 0));
    const cTransform built = t;
    // Confirms first that the state reached through setters equals a full build from the same
    // fields; the checks below use it as their reference.
    ExpectSameBits(built, Rebuilt(built));
    // Both matrices now disagree with the fields, which themselves are untouched.
    t.worldMatrix.m00 = 7.0f;
    t.localMatrix.m12 = 8.0f;
    t.SetGlobalScale(Vector3D(3, 1, 0)); // rebuilds even when nothing changed
    ExpectSameBits(t, built);
    t.worldMatrix.m00 = 7.0f;
    // Asks for the world matrix only, the one that was just spoilt again.
    t.RecomputeMatrices(true, false);
    EXPECT_EQ(t.worldMatrix.m00, built.worldMatrix.m00);

    // A body's transform takes the world matrix only when it is what its own fields build.
    cTransform body;
    // The body's local fields equal t's global ones, so its local matrix and t's world matrix must
    // come out the same whether shared or built.
    body.localPosition = t.globalPosition;
    body.localRotation = t.globalRotation;
    body.localScale = t.globalScale;
    body.ShareLocalMatrix(t);
    body.RecomputeMatrices(false, true);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(TestSupport::FloatBits(body.localMatrix.m[i]), TestSupport::FloatBits(built.worldMatrix.m[i]));
    // The fields still match but the matrix is no longer what they build, so sharing must not take
    // the 5 over. The rotation needs no copying to other, as t was never turned.
    t.worldMatrix.m01 = 5.0f;
    cTransform other;
    other.localPosition = t.globalPosition;
    other.localScale = t.globalScale;
    other.ShareLocalMatrix(t);
    EXPECT_NE(other.localMatrix.m01, 5.0f);
    // Now the reverse: the matrix is sound again but the fields differ. The x offset must come
    // from other's own field, 1 + 1 = 2, and not from t's 1.
    other.localPosition.x += 1.0f;
    t.worldMatrix = built.worldMatrix;
    other.ShareLocalMatrix(t);
    other.RecomputeMatrices(false, true);
    EXPECT_EQ(other.localMatrix.m02, t.globalPosition.x + 1.0f) << "other fields: its own build";
}

TEST_F(ComponentJson, TransformReadsOnlyThePresentKeys)
{
    cTransform t;
    // The setter moves the global position to (1, 1, 1) as well. Reading "Position" afterwards
    // changes only the local one, so the two then differ.
    t.SetLocalPosition(Vector3D(1, 1, 1));
    Load(R"({"T":{"Position":[7.0,8.0,1.0]}})");
    Deserialize<cTransform>(t, "/T");
    EXPECT_EQ(t.localPosition, Vector3D(7, 8, 1));
    EXPECT_EQ(t.globalPosition, Vector3D(1, 1, 1)) << "the global position does not move";

    cTransform s;
    // A scale part below FLT_EPSILON, here x = -1, is carried into the global scale, while y = 2
    // leaves the global y at 1. The wrongly typed "Rotate" keeps its default and does not stop the
    // other key from being read.
    Load(R"({"T":{"Scale":[-1.0,2.0,0.0],"Rotate":"wrong type"}})");
    Deserialize<cTransform>(s, "/T");
    EXPECT_EQ(s.localScale, Vector3D(-1, 2, 0));
    EXPECT_EQ(s.globalScale.x, -1.0f);
    EXPECT_EQ(s.globalScale.y, 1.0f);
    EXPECT_EQ(s.localRotation, 0.0f);

    cTransform source;
    source.SetGlobalPosition(Vector3D(3, -2, 1), true);
    source.SetLocalRotation(0.5f);
    source.SetLocalScale(Vector3D(2, 3, 0));
    // Write yields just the component's object, so it is wrapped under a key to give the path
    // something to find.
    Load("{\"T\":" + Write(source) + "}");
    cTransform back;
    Deserialize<cTransform>(back, "/T");
    EXPECT_EQ(back.localPosition, source.localPosition);
    EXPECT_EQ(back.globalPosition, source.globalPosition);
    EXPECT_EQ(back.localScale, source.localScale);
    EXPECT_EQ(back.globalScale, source.globalScale);
    EXPECT_EQ(back.localRotation, source.localRotation);
    EXPECT_EQ(back.globalRotation, source.globalRotation);
}

TEST_F(ComponentJson, TransformWritesItsSixKeysInOrderAndReadsDifferingLocalAndGlobalBack)
{
    // As below a parent: the local values differ from the global ones.
    cTransform source;
    source.localPosition = Vector3D(1, 2, 1);
    source.localScale = Vector3D(2, 2, 0);
    source.localRotation = 0.25f;
    source.globalPosition = Vector3D(5, 6, 1);
    source.globalScale = Vector3D(4, 4, 0);
    source.globalRotation = 0.75f;
    // The fields were written directly, so without this the matrices compared at the end would not
    // belong to them.
    source.RecomputeMatrices(true, true);

    const std::string text = Write(source);
    // The exact text pins the key order and the number format. The values have exact binary forms,
    // so they print short and read back without rounding.
    EXPECT_EQ(text, "{\n"
                    "    \"Position\":[1.0,2.0,1.0],\n"
                    "    \"Scale\":[2.0,2.0,0.0],\n"
                    "    \"Rotate\":0.25,\n"
                    "    \"Global Position\":[5.0,6.0,1.0],\n"
                    "    \"Global Scale\":[4.0,4.0,0.0],\n"
                    "    \"Global Rotate\":0.75\n"
                    "}");

    // The local keys come first in the text, yet the reader handles the global keys first; the
    // position of a key in the record does not decide when it is applied.
    Load("{\"T\":" + text + "}");
    cTransform back;
    Deserialize<cTransform>(back, "/T");
    EXPECT_EQ(back.localPosition, source.localPosition);
    EXPECT_EQ(back.localScale, source.localScale);
    EXPECT_EQ(back.localRotation, source.localRotation);
    EXPECT_EQ(back.globalPosition, source.globalPosition);
    EXPECT_EQ(back.globalScale, source.globalScale);
    EXPECT_EQ(back.globalRotation, source.globalRotation);
    // Matrices are not in the JSON, so equality here means that the reader rebuilt them from the
    // fields.
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(back.localMatrix.m[i], source.localMatrix.m[i]) << i;
        EXPECT_EQ(back.worldMatrix.m[i], source.worldMatrix.m[i]) << i;
    }
}

TEST_F(ComponentJson, TransformReadGivesTheMatricesOfTheStepByStepSetters)
{
    // The reader's order, with each step as the public setters and field writes make it.
    auto stepByStep = [](cTransform& t, const rapidjson::Value& o) {
        // Returns false and leaves v alone when the key is missing. It expects an array of three
        // numbers, which holds for the records below.
        auto vec = [&](const char* key, Vector3D& v) {
            if (!o.HasMember(key))
                return false;
            const auto& a = o[key];
            v = Vector3D(a[0].GetFloat(), a[1].GetFloat(), a[2].GetFloat());
            return true;
        };
        Vector3D v;
        if (vec("Global Position", v))
            t.SetGlobalPosition(v, true);
        if (vec("Global Scale", v))
            t.SetGlobalScale(v);
        if (o.HasMember("Global Rotate"))
            t.SetGlobalRotation(o["Global Rotate"].GetFloat());
        if (vec("Position", v))
        {
            // Assigned directly, since SetLocalPosition would move the global position too.
            t.localPosition = v;
            t.RecomputeMatrices(true, true);
        }
        if (vec("Scale", v))
        {
            t.localScale = v;
            // Zero and negative parts are carried into the global scale. In the fifth record the
            // local scale (-1, 0, 0) therefore turns the global x from 0 into -1.
            if (v.x < FLT_EPSILON)
                t.globalScale.x = v.x;
            if (v.y < FLT_EPSILON)
                t.globalScale.y = v.y;
            t.RecomputeMatrices(true, true);
        }
        if (o.HasMember("Rotate"))
        {
            t.localRotation = o["Rotate"].GetFloat();
            t.RecomputeMatrices(true, true);
        }
    };
    const char* records[] = {
        R"({"Position":[1.5,-2.25,1.0],"Scale":[2.0,0.5,0.0],"Rotate":0.3,"Global Position":[7.0,3.0,1.0],"Global Scale":[3.0,1.5,0.0],"Global Rotate":1.1})",
        R"({"Global Position":[7.0,3.0,1.0],"Global Rotate":0.00000001})",   // the rotation step rebuilds nothing
        R"({"Global Position":[0.0,0.0,1.0],"Global Scale":[2.0,2.0,0.0]})", // no movement: the scale step rebuilds
        R"({"Global Position":[0.0,0.0,1.0]})",                              // nothing rebuilt at all
        R"({"Global Scale":[0.0,0.0,0.0],"Scale":[-1.0,0.0,0.0]})",
        R"({"Rotate":-2.0})",
    };
    // The records leave out different keys, so steps are skipped in different combinations and a
    // matrix may keep what an earlier step left in it.
    for (const char* record : records)
    {
        SCOPED_TRACE(record);
        cTransform start;
        start.SetLocalPosition(Vector3D(0.5f, 0.5f, 1));
        start.worldMatrix.m[8] = 42.0f; // shows whether a matrix was left as it was
        start.localMatrix.m[8] = 43.0f;
        Load(std::string("{\"T\":") + record + "}");
        // Both ways start from copies of the same transform and read the same document, so a
        // difference can only come from the reader.
        cTransform expected = start;
        stepByStep(expected, (*Serializer::GetDocument())["T"]);
        cTransform read = start;
        Deserialize<cTransform>(read, "/T");
        // The comparison is exact and has no tolerance, so the reader must reach the same floats
        // as the separate steps.
        for (int i = 0; i < 9; ++i)
        {
            EXPECT_EQ(read.worldMatrix.m[i], expected.worldMatrix.m[i]) << "world " << i;
            EXPECT_EQ(read.localMatrix.m[i], expected.localMatrix.m[i]) << "local " << i;
        }
        EXPECT_EQ(read.localPosition, expected.localPosition);
        EXPECT_EQ(read.localScale, expected.localScale);
        EXPECT_EQ(read.localRotation, expected.localRotation);
        EXPECT_EQ(read.globalScale, expected.globalScale);
        EXPECT_EQ(read.globalRotation, expected.globalRotation);
    }
}

TEST_F(ComponentJson, WrongTypedKeysGiveOneLineNamingRecordComponentAndKeys)
{
    ComponentStorage<cTransform, 256> storage;
    const std::string path = "/Contents/ENTITY 3/class cTransform";
    // Entity 3 has a string and an array that is too short next to one good key, entity 4 a
    // boolean for a number, and entity 5 is entirely valid.
    Load(R"({"Contents":{"ENTITY 3":{"class cTransform":{"Position":"left","Scale":[1.0,2.0],"Rotate":0.5}},)"
         R"("ENTITY 4":{"class cTransform":{"Rotate":true}},"ENTITY 5":{"class cTransform":{"Rotate":0.5}}}})");

    // Everything up to the release of the capture is compared as one exact text, which also proves
    // that entity 5 and the direct read print nothing.
    testing::internal::CaptureStdout();
    // No component was added beforehand; the read itself creates the one that is checked below.
    storage.Deserialize(3, path);
    storage.Deserialize(4, "/Contents/ENTITY 4/class cTransform");
    storage.Deserialize(5, "/Contents/ENTITY 5/class cTransform");
    cTransform direct;
    Deserialize<cTransform>(direct, path); // a reader alone prints nothing
    const std::string out = testing::internal::GetCapturedStdout();

    // Record and component name are the last two parts of the path. Two bad keys share one line in
    // the plural, and a single one uses the singular form.
    EXPECT_EQ(out, "[ComponentJson]: \"ENTITY 3\", \"class cTransform\": keys \"Position\", \"Scale\" hold values of "
                   "the wrong JSON type; their fields keep their values.\n"
                   "[ComponentJson]: \"ENTITY 4\", \"class cTransform\": key \"Rotate\" holds a value of the wrong "
                   "JSON type; its field keeps its value.\n");
    const cTransform* t = storage.GetTyped(3);
    ASSERT_NE(t, nullptr);
    // Position and scale still have the defaults of a new transform, so the short array did not
    // change even the parts it had.
    EXPECT_EQ(t->localPosition, Vector3D(0, 0, 1));
    EXPECT_EQ(t->localScale, Vector3D(1, 1, 0));
    EXPECT_EQ(t->localRotation, 0.5f) << "the good key is read";
}

TEST_F(ComponentJson, EntityInfoAndHierarchy)
{
    cEntityInfo info;
    EXPECT_EQ(Write(info), "{\n    \"Entity ID\":0,\n    \"Entity Name\":\"Default Entity\",\n"
                           "    \"Entity Tags\":\"Untagged\",\n    \"isPrefab\":false,\n"
                           "    \"usingPrefab\":true,\n    \"Prefab Name\":\"None\"\n}");

    // Gives the tag index a value other than the JSON tag would bring, so that it can be seen to
    // survive the read.
    info.SetEntityTag("Player", 4);
    // Two keys have the wrong type: the id is negative, and isPrefab is a number where a boolean
    // is needed.
    Load(R"({"I":{"Entity Name":"Zuz","Entity Tags":"Enemy","Entity ID":-3,"isPrefab":1}})");
    Deserialize<cEntityInfo>(info, "/I");
    EXPECT_EQ(info.entityName, "Zuz");
    EXPECT_EQ(info.entityTags.currentTag, "Enemy");
    EXPECT_EQ(info.entityTags.bitsetIndex, 4u) << "the tag index is not read";
    EXPECT_EQ(info.entityID, 0) << "a negative id is a wrong type";
    EXPECT_FALSE(info.isPrefab);

    std::string name = "keep", tag = "keep", prefab = "keep";
    bool isPrefab = false, usingPrefab = false;
    Load(R"({"I":{"Entity ID":12,"Prefab Name":"Rock"}})");
    // The id comes back as the return value and the rest through the references. Keys missing from
    // the document leave their arguments alone, hence "keep".
    EXPECT_EQ(cEntityInfo::DeserializeFromDocument(*Serializer::GetDocument(), "/I", name, tag, isPrefab, usingPrefab, prefab), 12);
    EXPECT_EQ(name, "keep");
    EXPECT_EQ(prefab, "Rock");

    // The reflected tag setter changes both parts.
    rttr::variant variant(&info);
    rttr::method setTag = rttr::type::get<cEntityInfo>().get_method("SetEntityTag");
    ASSERT_TRUE(setTag.is_valid());
    setTag.invoke(variant, std::string("Water"), std::uint64_t(7));
    EXPECT_EQ(info.entityTags.currentTag, "Water");
    EXPECT_EQ(info.entityTags.bitsetIndex, 7u);

    cHeirachy h;
    h.leftChild = 3;
    h.rightSibling = 4;
    h.parent = 5;
    // Set only to show that it is left out of the JSON; it comes back empty in the fresh
    // component.
    h.displayName = "not saved";
    Load("{\"H\":" + Write(h) + "}");
    cHeirachy back;
    Deserialize<cHeirachy>(back, "/H");
    EXPECT_EQ(back.leftChild, 3u);
    EXPECT_EQ(back.rightSibling, 4u);
    EXPECT_EQ(back.parent, 5u);
    EXPECT_TRUE(back.displayName.empty());
}

TEST_F(ComponentJson, LightsClampWhatTheyRead)
{
    // The radius is raised from -4 to 0 and each colour part is held to 0 to 1: 2 becomes 1, -1
    // becomes 0 and 0.5 stays.
    Load(R"({"P":{"Radius":-4.0,"Light Color":[2.0,-1.0,0.5,1.0],"Visible":1}})");
    cPointLight point;
    Deserialize<cPointLight>(point, "/P");
    EXPECT_EQ(point.Radius, 0.0f);
    EXPECT_EQ(point.LightColor.x, 1.0f);
    EXPECT_EQ(point.LightColor.y, 0.0f);
    EXPECT_EQ(point.LightColor.z, 0.5f);
    EXPECT_TRUE(point.Visible) << "a non-boolean leaves the field";

    // The intensity is raised from -1 to 0. The colour has four parts, so an array of two is
    // refused as a whole and w keeps its value.
    Load(R"({"G":{"Ambience Intensity":-1,"Fog Color":[0.5,0.5],"Lights Blend Mode":3}})");
    cGlobalLight global;
    Deserialize<cGlobalLight>(global, "/G");
    EXPECT_EQ(global.AmbienceIntensity, 0.0f);
    EXPECT_EQ(global.FogColor.w, 0.5f) << "a short array leaves the colour";
    EXPECT_EQ(global.LightsBlendMode, ADDITIVE);
    EXPECT_TRUE(global.isDirty);
}

TEST_F(ComponentJson, CameraReadsIntoItsOwnCamera)
{
    cCamera camera;
    // The orthographic size must reach both the component's own field and the zoom of the camera
    // it holds, so both are checked.
    Load(R"({"C":{"Orthographic Size":2.0,"Background Color":[1.5,0.5,0.25,1.0],"Apply Culling":false}})");
    Deserialize<cCamera>(camera, "/C");
    EXPECT_EQ(camera.orthographicSize, 2.0f);
    EXPECT_EQ(camera.camera->zoom, 2.0f);
    // The red part is clamped from 1.5 to 1, as for the light colours.
    EXPECT_EQ(camera.backgroundColor.x, 1.0f);
    EXPECT_FALSE(camera.camera->cullingEnabled);
    EXPECT_TRUE(camera.isDirty);
    // The record has no key for this field, so the value it started with stays.
    EXPECT_EQ(camera.smoothTime, 0.4f);
}
