/*
 * Pins down how a chained JSON reader walks a text and when it gives up. Member picks a value, the
 * Start and End calls enter and leave containers, and the Read calls write through pointers. One
 * failed step makes the later steps of that reader do nothing, so the tests preset their targets
 * and check that those values survive. The last test runs the same walk over a parsed value and
 * over its text and compares the results.
 */
#include "Serialization/JsonReader.h"
#include "Support/AssertionWatch.h"

#include <gtest/gtest.h>

#include <string>

TEST(JsonReader, ReadsAChainOfMembersArraysAndObjects)
{
    // The two adjacent literals join into one text. 4294967295 is the largest 32-bit unsigned
    // value and would not fit an int.
    const char* text = R"({"Looping":true,"Time":1.5,"Name":"Run","Frames":[0,1,2],)"
                       R"("UV":[{"Min":[0,0.5]},{"Min":[0.5,1]}],"Big":4294967295,"Neg":-7})";
    JsonReader reader(text);
    bool looping = false;
    double time = 0.0;
    std::string name;
    size_t frameCount = 0;
    int frames[3] = {-1, -1, -1};
    size_t uvCount = 0;
    float uv[4] = {};
    unsigned big = 0;
    int negative = 0;

    reader.StartObject();
    // Members are picked by key, in any order.
    reader.Member("Name").ReadString(&name).Member("Looping").ReadBool(&looping).Member("Time").ReadDouble(&time);
    // StartArray reports the number of elements on entry, before one of them is read.
    reader.Member("Frames").StartArray(&frameCount);
    // Inside an array each read consumes one element and moves to the next. All three must be
    // taken before EndArray, which fails while an element is left.
    for (int& frame : frames)
        reader.ReadInt(&frame);
    reader.EndArray();
    reader.Member("UV").StartArray(&uvCount);
    // ReadVec2 takes the whole inner array as one value, so the reader is still in the object
    // afterwards. EndObject then moves on to the next element of "UV".
    reader.StartObject().Member("Min").ReadVec2(&uv[0], &uv[1]).EndObject();
    reader.StartObject().Member("Min").ReadVec2(&uv[2], &uv[3]).EndObject();
    reader.EndArray();
    reader.Member("Big").ReadUint(&big).Member("Neg").ReadInt(&negative);
    reader.EndObject();

    EXPECT_TRUE(looping);
    EXPECT_EQ(time, 1.5);
    EXPECT_EQ(name, "Run");
    EXPECT_EQ(frameCount, 3u);
    EXPECT_EQ(frames[0], 0);
    EXPECT_EQ(frames[2], 2);
    EXPECT_EQ(uvCount, 2u);
    EXPECT_EQ(uv[1], 0.5f);
    EXPECT_EQ(uv[2], 0.5f);
    EXPECT_EQ(uv[3], 1.0f);
    EXPECT_EQ(big, 4294967295u);
    EXPECT_EQ(negative, -7);

    // The root was consumed: every later step fails.
    int after = 9;
    reader.StartObject().Member("Neg").ReadInt(&after);
    EXPECT_EQ(after, 9);
}

TEST(JsonReader, ScalarTypeRules)
{
    enum class Op { Int, Uint, Float, Bool, String };
    struct Case
    {
        const char* text;
        Op op;
        // When false, the read must leave its target as it was and expected is not looked at.
        bool accepted;
        double expected; // for numbers and bools
    };
    // Numbers are checked by range and kind: 3000000000 is above 2147483647 and fails as an int
    // but fits an unsigned. Whole numbers pass as floats, while 1.5 does not pass as an int.
    // Neither 0 nor 1 counts as a bool, and a quoted 7 is not a number.
    const Case cases[] = {
        {"1.5", Op::Int, false, 0},          {"3000000000", Op::Int, false, 0},
        {"3000000000", Op::Uint, true, 3e9}, {"-1", Op::Uint, false, 0},
        {"-1", Op::Int, true, -1},           {"3", Op::Float, true, 3.0},
        {"0", Op::Bool, false, 0},           {"1", Op::Bool, false, 0},
        {"true", Op::Bool, true, 1},         {"false", Op::Bool, true, 0},
        {"\"7\"", Op::Int, false, 0},        {"null", Op::Float, false, 0},
        {"[1]", Op::Int, false, 0},          {"{}", Op::String, false, 0},
        {"1e3", Op::Float, true, 1000.0},    {"-0.25", Op::Float, true, -0.25},
        {"2147483647", Op::Int, true, 2147483647.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        JsonReader reader(c.text);
        // A value that no accepted case yields, so a rejected read that still wrote something is
        // noticed.
        const int UNTOUCHED = 77;
        double got = UNTOUCHED;
        switch (c.op)
        {
        case Op::Int: { int v = UNTOUCHED; reader.ReadInt(&v); got = v; break; }
        case Op::Uint: { unsigned v = UNTOUCHED; reader.ReadUint(&v); got = v; break; }
        case Op::Float: { float v = UNTOUCHED; reader.ReadFloat(&v); got = v; break; }
        // A bool cannot hold 77, so the result is mapped. A rejected read leaves v true and gives
        // 77, an accepted "true" gives 1, and a written false gives 0.
        case Op::Bool: { bool v = true; reader.ReadBool(&v); got = v ? (c.accepted ? 1 : UNTOUCHED) : 0; break; }
        // The text "kept" plays the part of 77 here: if it survives, the target was not touched.
        case Op::String: { std::string v = "kept"; reader.ReadString(&v); got = v == "kept" ? UNTOUCHED : 0; break; }
        }
        EXPECT_EQ(got, c.accepted ? c.expected : UNTOUCHED);
    }
}

TEST(JsonReader, FirstFailureStopsTheWholeChain)
{
    // Only "B" exists: the failed look-up of "A" turns the read of "B" into a no-op.
    {
        JsonReader reader(R"({"B":2})");
        int a = -1, b = -1;
        reader.StartObject().Member("A").ReadInt(&a).Member("B").ReadInt(&b).EndObject();
        EXPECT_EQ(a, -1);
        EXPECT_EQ(b, -1);
    }
    // A value of another type fails the same way.
    {
        JsonReader reader(R"({"A":"one","B":2})");
        int a = -1, b = -1;
        reader.StartObject().Member("A").ReadInt(&a).Member("B").ReadInt(&b);
        EXPECT_EQ(a, -1);
        EXPECT_EQ(b, -1);
    }
    // EndArray with an element left fails, and so does everything after it.
    {
        JsonReader reader(R"({"L":[1,2,3],"N":5})");
        int first = 0, second = 0, n = -1;
        // Two of the three elements are read, so both values arrive before EndArray fails. What
        // was read earlier in a chain is not undone.
        reader.StartObject().Member("L").StartArray().ReadInt(&first).ReadInt(&second).EndArray();
        reader.Member("N").ReadInt(&n);
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 2);
        EXPECT_EQ(n, -1);
    }
    // Member needs an entered object; StartObject needs one not yet entered.
    {
        JsonReader reader(R"({"A":1})");
        int a = -1;
        reader.Member("A").ReadInt(&a);
        EXPECT_EQ(a, -1);
    }
    {
        JsonReader reader(R"({"A":1})");
        int a = -1;
        // The second StartObject is the failing step, since the root has been entered already. The
        // look-up of "A" is then skipped although the member exists.
        reader.StartObject().StartObject().Member("A").ReadInt(&a);
        EXPECT_EQ(a, -1);
    }
    // Reading past the end of an array fails.
    {
        JsonReader reader(R"([1])");
        int x = 0, y = -1;
        reader.StartArray().ReadInt(&x).ReadInt(&y);
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, -1);
    }
}

TEST(JsonReader, ArraysObjectsAndKeysEdgeCases)
{
    // An empty array gives count 0 and is ended at once.
    {
        JsonReader reader(R"({"L":[],"N":5})");
        size_t count = 99;
        int n = -1;
        // The count of 99 is overwritten with 0. With no element left, EndArray is valid at once
        // and "N" can be looked up.
        reader.StartObject().Member("L").StartArray(&count).EndArray().Member("N").ReadInt(&n).EndObject();
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(n, 5);
    }
    // The first member of a repeated key wins.
    {
        JsonReader reader(R"({"K":1,"K":2})");
        int k = 0;
        reader.StartObject().Member("K").ReadInt(&k);
        EXPECT_EQ(k, 1);
    }
    // EndObject does not demand that every member was visited.
    {
        JsonReader reader(R"({"O":{"a":1,"b":2},"N":3})");
        int b = 0, n = 0;
        // "a" is passed over without harm, because members are found by key and not by position.
        // EndObject returns to the outer object, where "N" is the next look-up.
        reader.StartObject().Member("O").StartObject().Member("b").ReadInt(&b).EndObject();
        reader.Member("N").ReadInt(&n).EndObject();
        EXPECT_EQ(b, 2);
        EXPECT_EQ(n, 3);
    }
    // Nested arrays.
    {
        JsonReader reader(R"([[1,2],[],[3]])");
        int v[3] = {};
        size_t inner = 9;
        reader.StartArray();
        reader.StartArray().ReadInt(&v[0]).ReadInt(&v[1]).EndArray();
        // Ending an inner array moves the outer one to its next element, even when the inner one
        // was empty. The next StartArray therefore enters [3].
        reader.StartArray(&inner).EndArray();
        reader.StartArray().ReadInt(&v[2]).EndArray();
        reader.EndArray();
        EXPECT_EQ(v[1], 2);
        EXPECT_EQ(v[2], 3);
        EXPECT_EQ(inner, 0u);
    }
}

TEST(JsonReader, ReadVec2NeedsAnArrayOfTwoNumbers)
{
    struct Case
    {
        const char* text;
        bool accepted;
    };
    // Elements after the second are ignored, so [1,2.5,9] gives 1 and 2.5. With [1,"2"] the first
    // number is good, yet x must stay -9: both elements are checked before either target is
    // written.
    const Case cases[] = {
        {R"({"P":[1,2.5],"N":1})", true},      {R"({"P":[1,2.5,9],"N":1})", true},
        {R"({"P":[1],"N":1})", false},         {R"({"P":[1,"2"],"N":1})", false},
        {R"({"P":5,"N":1})", false},           {R"({"P":{"x":1,"y":2},"N":1})", false},
        {R"({"P":[],"N":1})", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        JsonReader reader(c.text);
        float x = -9.0f, y = -9.0f;
        int n = 0;
        // Reading "N" afterwards shows the state of the chain. It gives 1 after a good vector and
        // stays 0 when the vector was rejected.
        reader.StartObject().Member("P").ReadVec2(&x, &y).Member("N").ReadInt(&n);
        EXPECT_EQ(x, c.accepted ? 1.0f : -9.0f);
        EXPECT_EQ(y, c.accepted ? 2.5f : -9.0f);
        EXPECT_EQ(n, c.accepted ? 1 : 0);
    }
}

TEST(JsonReader, HostileTextsLeaveTargetsUntouched)
{
    // A parser that recurses once for each level could run out of stack on 100000 open brackets,
    // with or without the matching closing ones.
    const std::string deepOpen(100000, '[');
    const std::string deepClosed = deepOpen + std::string(100000, ']');
    // Builds 50000 nested objects around the number 1. The text is balanced, so its depth is the
    // only unusual thing about it.
    const std::string deepObjects = [] {
        std::string text;
        for (int i = 0; i < 50000; ++i)
            text += "{\"a\":";
        text += "1";
        text += std::string(50000, '}');
        return text;
    }();
    // None of these texts is valid JSON with an int in a root member "A". A correct start does not
    // help: {"A":1}garbage is refused as a whole, and {"a":1} differs in case.
    const std::string texts[] = {
        "", "   ", "{", "{\"A\":", "{\"A\":1", "{\"A\":1,}", "[1,2", "not json", "{'A':1}",
        "/* comment */ {\"A\":1}", "{\"A\":NaN}", "{\"A\":Infinity}", "{\"A\":1}garbage", "{\"A\":01}",
        "{\"A\":\"unterminated}", "{\"A\":\"\\uD800\"}x", "\xff\xfe{}", "{\"A\":1e999}",
        // Valid JSON of the wrong shape.
        "[]", "null", "{\"A\":\"1\"}", "{\"A\":[1]}", "{\"A\":{}}", "{\"A\":null}", "{\"A\":true}", "{\"A\":1.5}",
        "{\"a\":1}",
        deepOpen, deepClosed, deepObjects,
    };
    for (const std::string& text : texts)
    {
        // Cut to 40 characters, as the deep texts would flood a failure message.
        SCOPED_TRACE(text.substr(0, 40));
        // Bad input is an ordinary failure of the reader and must not trip an assertion on the
        // way.
        TestSupport::AssertionWatch watch;
        JsonReader reader(text.c_str());
        int a = 123;
        size_t count = 7;
        reader.StartObject().Member("A").ReadInt(&a).EndObject();
        // Goes on using the reader after its first chain failed, which must be harmless too.
        reader.StartArray(&count).EndArray();
        EXPECT_EQ(a, 123);
        EXPECT_EQ(watch.Fired(), 0u);
    }
}

// A reader over a value parsed already takes every step as a reader over its text would, and
// leaves the value as it was.
TEST(JsonReader, OverAParsedValueReadsAsOverItsText)
{
    // Each walk records what it read and where the fail flag stood.
    const auto walk = [](JsonReader& reader) {
        // The presets show where a walk stopped. If "N" is missing, the name is already read while
        // n stays -1 and the later targets keep their first values.
        int n = -1;
        unsigned u = 0;
        bool flag = false;
        std::string name = "unset";
        std::size_t count = 0;
        float x = -1.0f, y = -1.0f;
        reader.StartObject().Member("Name").ReadString(&name).Member("N").ReadInt(&n);
        reader.Member("L").StartArray(&count).ReadUint(&u).ReadVec2(&x, &y).EndArray();
        reader.Member("F").ReadBool(&flag).EndObject();
        // Everything goes into one string, so a single comparison covers all targets and the fail
        // flag.
        return name + " " + std::to_string(n) + " " + std::to_string(u) + " " + std::to_string(count) + " " +
               std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(flag) + " " +
               std::to_string(reader.Failed());
    };
    // In the text with an element left over, count is 3 and both reads succeed. EndArray then
    // fails on the 9, so the flag stays false although "F" is true.
    const char* texts[] = {
        R"({"Name":"Run","N":-3,"L":[7,[0.5,2]],"F":true})", // all read
        R"({"Name":"Run","L":[7,[0.5,2]],"F":true})",        // a member missing
        R"({"Name":"Run","N":"3","L":[7,[0.5,2]],"F":true})", // a wrong type
        R"({"Name":"Run","N":1,"L":[7,[0.5,2],9],"F":true})", // an element left over
        R"([1,2])",                                          // not an object
        "null",                                              // what a missing file gives
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        rapidjson::Document document;
        document.Parse(text);
        ASSERT_FALSE(document.HasParseError());
        JsonReader overText(text);
        JsonReader overValue(document);
        EXPECT_EQ(walk(overValue), walk(overText));
        // A fresh parse of the same text is the reference. rapidjson compares the two documents by
        // content, so a change at any depth would show.
        rapidjson::Document again;
        again.Parse(text);
        EXPECT_TRUE(document == again) << "the value is read, never changed";
    }
}
