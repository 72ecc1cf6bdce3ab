/*
 * Compares the exact text that a chained JSON writer produces, and checks that the text stays
 * valid JSON when calls come in a wrong order. A container is opened, filled with values (each
 * after a Key if it is an object) and closed; GetString returns the text and ends what is still
 * open. The bool given to the Start, Key and End calls chooses between line breaks with
 * indentation and a compact form. Two tests also read the text back to check the numbers.
 */
#include "Serialization/JsonReader.h"
#include "Serialization/JsonWriter.h"
#include "Serialization/Serializer.h"
#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace
{
    // Uses rapidjson directly and returns only a verdict, so nothing is printed on a parse error.
    bool ParsesQuietly(const std::string& text)
    {
        rapidjson::Document document;
        document.Parse(text.c_str());
        return !document.HasParseError();
    }
}

TEST(JsonWriter, AnimationClipLayout)
{
    JsonWriter writer;
    // With true, members go on their own lines, indented by four spaces for each level. The arrays
    // take false and stay on the line of their key.
    writer.StartObject(true)
        .Key("Animation Looping", true).Bool(true)
        .Key("Animation Total Time", true).Float(1.5f)
        .Key("Frame Timing", true).StartArray(false).Float(0.0f).Float(0.5f).Float(1.0f).EndArray(false)
        .Key("Frame Index", true).StartArray(false).Int(0).Int(1).Int(2).EndArray(false)
        .EndObject(true);
    EXPECT_STREQ(writer.GetString(),
                 "{\n"
                 "    \"Animation Looping\":true,\n"
                 "    \"Animation Total Time\":1.5,\n"
                 "    \"Frame Timing\":[0.0,0.5,1.0],\n"
                 "    \"Frame Index\":[0,1,2]\n"
                 "}");
}

TEST(JsonWriter, ObjectsInsideCompactArrayStartOnTheirOwnLines)
{
    JsonWriter writer;
    // The array is compact, but the objects in it are not. Each one starts a new line at its
    // depth, while the closing bracket follows the last brace directly, as in "}]".
    writer.StartObject(true).Key("UV Frames", true).StartArray(false);
    writer.StartObject(true).Key("Min", true).Float2(0.0f, 0.0f).Key("Max", true).Float2(0.5f, 1.0f).EndObject(true);
    writer.StartObject(true).Key("Min", true).Float2(0.5f, 0.0f).Key("Max", true).Float2(1.0f, 1.0f).EndObject(true);
    writer.EndArray(false).EndObject(true);
    EXPECT_STREQ(writer.GetString(),
                 "{\n"
                 "    \"UV Frames\":[\n"
                 "        {\n"
                 "            \"Min\":[0.0,0.0],\n"
                 "            \"Max\":[0.5,1.0]\n"
                 "        },\n"
                 "        {\n"
                 "            \"Min\":[0.5,0.0],\n"
                 "            \"Max\":[1.0,1.0]\n"
                 "        }]\n"
                 "}");
}

TEST(JsonWriter, WorldHeaderWithNoEntityAndGetStringEndsOpenObjects)
{
    JsonWriter empty;
    // Opens the root and "Contents" and leaves both open, so that the caller can add entities
    // before closing them.
    empty.WriteWorldHeader("Level1", 0);
    empty.EndObject(true); // "Contents"; the root is left for GetString
    EXPECT_STREQ(empty.GetString(),
                 "{\n"
                 "    \"Game World\":\"Level1\",\n"
                 "    \"Number of Entity\":0,\n"
                 "    \"Contents\": {}\n"
                 "}");

    // Two objects left open: each closing brace on its own line at its level's indentation.
    JsonWriter open;
    open.WriteWorldHeader("Level2", 1);
    // This EndObject closes only the entity. "Contents" and the root are still open when GetString
    // is called.
    open.Key("ENTITY 0", true).StartObject(true).Key("Name", true).String("Zuz").EndObject(true);
    EXPECT_STREQ(open.GetString(),
                 "{\n"
                 "    \"Game World\":\"Level2\",\n"
                 "    \"Number of Entity\":1,\n"
                 "    \"Contents\": {\n"
                 "        \"ENTITY 0\": {\n"
                 "            \"Name\":\"Zuz\"\n"
                 "        }\n"
                 "    }\n"
                 "}");
}

TEST(JsonWriter, NumbersAndEscapes)
{
    JsonWriter writer;
    writer.StartArray(false)
        .Double(1.0).Double(0.5).Double(1e-7).Double(-0.0)
        .Float(0.1f) // the shortest text of the widened float, not 0.1
        .Int(-5).Int(std::numeric_limits<int32_t>::min()).Uint(4294967295u)
        .Bool(true).Bool(false)
        .Float3(1.0f, -2.0f, 3.25f).Float4(0.0f, 0.25f, 0.5f, 1.0f)
        .String("q\"b\\s\b\f\n\r\t\x01\x1f/\xc3\xa9")
        .EndArray(false);
    EXPECT_STREQ(writer.GetString(),
                 "[1.0,0.5,1e-7,-0.0,0.10000000149011612,-5,-2147483648,4294967295,true,false,"
                 "[1.0,-2.0,3.25],[0.0,0.25,0.5,1.0],"
                 "\"q\\\"b\\\\s\\b\\f\\n\\r\\t\\u0001\\u001F/\xc3\xa9\"]");
}

TEST(JsonWriter, PrettyStringsUseThePrettyPrefix)
{
    JsonWriter writer;
    // While this is on, a string starts its own line even in a compact array, and a space
    // separates it from its key.
    writer.SetPrettyStrings(true);
    writer.StartObject(true).Key("Tags", true).StartArray(false).String("Untagged").String("Player").EndArray(false);
    writer.Key("Name", true).String("Zuz");
    // The setting can change in the middle of a document and affects only what follows: "Name" has
    // the space, "Kind" has not.
    writer.SetPrettyStrings(false);
    writer.Key("Kind", true).String("Hero").EndObject(true);
    EXPECT_STREQ(writer.GetString(),
                 "{\n"
                 "    \"Tags\":[\n"
                 "        \"Untagged\",\n"
                 "        \"Player\"],\n"
                 "    \"Name\": \"Zuz\",\n"
                 "    \"Kind\":\"Hero\"\n"
                 "}");
}

TEST(JsonWriter, NonFiniteNumbersStayValidJson)
{
    JsonWriter writer;
    writer.StartArray(false)
        .Double(std::nan(""))
        .Float(std::numeric_limits<float>::infinity())
        .Double(-std::numeric_limits<double>::infinity())
        .EndArray(false);
    const std::string text = writer.GetString();
    // JSON has no notation for these values. NaN is written as 0.0, and the infinities as the
    // largest finite double with their sign.
    EXPECT_EQ(text, "[0.0,1.7976931348623157e308,-1.7976931348623157e308]");

    JsonReader reader(text.c_str());
    double nanBack = -1.0;
    float infBack = 0.0f;
    double negBack = 0.0;
    reader.StartArray().ReadDouble(&nanBack).ReadFloat(&infBack).ReadDouble(&negBack).EndArray();
    EXPECT_EQ(nanBack, 0.0);
    // About 1.8e308 is far beyond the float range, so reading it as a float gives infinity again.
    // Read as a double, it stays finite.
    EXPECT_EQ(infBack, std::numeric_limits<float>::infinity());
    EXPECT_EQ(negBack, -DBL_MAX);
}

TEST(JsonWriter, MisuseIsReportedAndTheTextStaysValid)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*write)(JsonWriter&);
        const char* expected;
    };
    // A misplaced call adds no text, so a keyless Int leaves "{}" and a keyless Float3 does not
    // even open its array. A key at top level or in an array is dropped while the value after it
    // is kept. A key that never gets its value is completed with null.
    const Case cases[] = {
        {"value without key", [](JsonWriter& w) { w.StartObject(true).Int(5); }, "{}"},
        {"key at top level", [](JsonWriter& w) { w.Key("A", true).StartArray(false).EndArray(false); }, "[]"},
        {"key inside array", [](JsonWriter& w) { w.StartArray(false).Key("A", true).Int(1).EndArray(false); }, "[1]"},
        {"second root", [](JsonWriter& w) { w.StartObject(true).EndObject(true).Int(1); }, "{}"},
        {"end array in object", [](JsonWriter& w) { w.StartObject(true).EndArray(false); }, "{}"},
        {"end object in array", [](JsonWriter& w) { w.StartArray(false).EndObject(true).EndArray(false); }, "[]"},
        {"object ended after key", [](JsonWriter& w) { w.StartObject(false).Key("A", false).EndObject(false); },
         "{\"A\":null}"},
        {"array left open", [](JsonWriter& w) { w.StartObject(true).Key("L", true).StartArray(false).Int(1); },
         "{\n    \"L\":[1]\n}"},
        {"vector without key", [](JsonWriter& w) { w.StartObject(true).Float3(1, 2, 3); }, "{}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::AssertionWatch watch;
        // Keeps the expected reports out of the test output. The capture has to span GetString as
        // well: for the array left open, every call before it is correct and the report comes from
        // there.
        testing::internal::CaptureStderr();
        JsonWriter writer;
        c.write(writer);
        const std::string text = writer.GetString();
        testing::internal::GetCapturedStderr();
        EXPECT_GE(watch.Fired(), 1u);
        EXPECT_EQ(text, c.expected);
        EXPECT_TRUE(ParsesQuietly(text));
    }
}

TEST(JsonWriter, FileReadBackGivesTheSameDocumentAndFloats)
{
    // The set covers values without an exact binary form, a negative zero, both ends of the normal
    // range and a subnormal, where lost digits or a flush to zero would show.
    const float values[] = {0.1f, 1.0f / 3.0f, 123456.789f, -0.0f, FLT_MIN, FLT_MAX, 1e-40f /* subnormal */};
    JsonWriter writer;
    writer.StartObject(true).Key("Name", true).String("Zuz").Key("Values", true).StartArray(false);
    for (float v : values)
        writer.Float(v);
    writer.EndArray(false).Key("Nested", true).StartObject(true).Key("Count", true).Uint(3).EndObject(true);
    const std::string text = writer.GetString();

    rapidjson::Document direct;
    ASSERT_TRUE(Serializer::ParseJson(direct, text));
    // The text goes through a parse and a second rendering first, so both conversions must keep
    // each float exact.
    JsonReader reader(Serializer::ToText(direct, false).c_str());
    size_t count = 0;
    reader.StartObject().Member("Values").StartArray(&count);
    // Stops the test on a wrong count, since the loop below takes one read for each value.
    ASSERT_EQ(count, std::size(values));
    for (float expected : values)
    {
        float back = 42.0f;
        reader.ReadFloat(&back);
        // Minus zero compares equal to zero, so its sign needs a check of its own.
        EXPECT_EQ(std::signbit(back), std::signbit(expected));
        EXPECT_EQ(back, expected);
    }
    unsigned nested = 0;
    // EndArray succeeds only because the loop consumed all seven elements. A float that failed to
    // read would leave nested at 0.
    reader.EndArray().Member("Nested").StartObject().Member("Count").ReadUint(&nested);
    EXPECT_EQ(nested, 3u);
}
