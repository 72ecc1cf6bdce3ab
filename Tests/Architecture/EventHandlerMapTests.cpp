/*
 * Exercises a bus that calls the subscribers of an event's type in subscription order, reports
 * whether any returned true, and deletes the event. Ping and Pong count their live instances,
 * Listener logs its calls and can alter the bus during a walk, and the fixture clears the bus and
 * checks both counts after each test. The later tests fix what happens when a handler removes,
 * adds, publishes or clears while a walk is under way.
 */
#include "Architecture/ECS/EventHandlerMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Counts live records, so every test can check that Publish freed what it was given.
    struct Ping
    {
        static inline int live = 0;
        int value = 0;
        Ping() { ++live; }
        explicit Ping(int v) : value(v) { ++live; }
        // An implicit copy would skip ++live and still run this, so the count is right only while
        // events are handed on by pointer.
        ~Ping() { --live; }
    };
    struct Pong
    {
        static inline int live = 0;
        Pong() { ++live; }
        ~Pong() { --live; }
    };

    // A subscriber that logs its calls and can change the bus from inside its handler.
    struct Listener
    {
        EventHandlerMap* bus = nullptr;
        std::vector<std::string>* log = nullptr;
        std::string name;
        // Returned by OnPing; OnPong returns true whatever this holds.
        bool result = false;
        bool unsubscribeSelf = false;
        bool subscribeAnother = false;
        bool publishNested = false;
        bool clearBus = false;
        Listener* another = nullptr;

        bool OnPing(std::int32_t id, Ping* event)
        {
            // Logged before the bus is changed, so the log shows the order in which handlers were
            // entered, nested calls included.
            log->push_back(name + ":" + std::to_string(id) + ":" + std::to_string(event->value));
            // id is the one this listener was subscribed with. Unsubscribe takes the first match,
            // so the listener removes itself only if no earlier Ping subscription shares the id.
            if (unsubscribeSelf)
                bus->Unsubscribe<Ping>(id);
            // Adds one more subscription on each call, so a test that publishes twice turns the
            // flag off in between.
            if (subscribeAnother)
                bus->Subscribe<Ping, Listener>(99, another, &Listener::OnPing);
            if (publishNested)
            {
                // Cleared first, because the nested Ping reaches this same handler again and would
                // otherwise recurse without end.
                publishNested = false; // once
                bus->Publish(new Pong());
                bus->Publish(new Ping(event->value + 100));
            }
            if (clearBus)
                bus->Clear();
            // The listener belongs to the test body and not to the bus, so result can still be
            // read after its subscription is gone.
            return result;
        }
        bool OnPong(std::int32_t, Pong*)
        {
            log->push_back(name + ":pong");
            return true;
        }
    };

    class EventBusTest : public ::testing::Test
    {
    protected:
        // The listeners are locals of the test body and are already destroyed here. Subscriptions
        // left on the bus point at dead objects, so nothing may be published from this point on.
        void TearDown() override
        {
            bus.Clear();
            EXPECT_EQ(Ping::live, 0) << "every published record is deleted";
            EXPECT_EQ(Pong::live, 0);
        }
        // Tests subscribe the returned listener by address, so it has to stay in place until their
        // last Publish.
        Listener Make(const std::string& name, bool result)
        {
            Listener listener;
            listener.bus = &bus;
            listener.log = &log;
            listener.name = name;
            listener.result = result;
            return listener;
        }

        EventHandlerMap bus;
        std::vector<std::string> log;
    };

    // Globals, since a free function has no object to keep state in. They outlast a test, so a
    // test that checks the call count sets it to 0 first.
    bool g_freeHandlerResult = false;
    int g_freeHandlerCalls = 0;
    bool FreeHandler(std::int32_t, Ping*)
    {
        ++g_freeHandlerCalls;
        return g_freeHandlerResult;
    }
}

TEST_F(EventBusTest, CallsEveryHandlerInOrderAndReportsAnySuccess)
{
    Listener a = Make("a", true);
    Listener b = Make("b", false);
    bus.Subscribe<Ping, Listener>(1, &a, &Listener::OnPing);
    bus.Subscribe<Ping, Listener>(2, &b, &Listener::OnPing);
    EXPECT_TRUE(bus.Publish(new Ping(7))) << "a true result does not stop the walk";
    EXPECT_EQ(log, (std::vector<std::string>{"a:1:7", "b:2:7"}));

    a.result = false;
    EXPECT_FALSE(bus.Publish(new Ping(8)));

    // The same free function twice runs twice; subscriptions of another type are not called.
    g_freeHandlerCalls = 0;
    bus.Subscribe<Ping>(&FreeHandler, 0);
    bus.Subscribe<Ping>(&FreeHandler, 0);
    bus.Subscribe<Pong, Listener>(1, &a, &Listener::OnPong);
    bus.Publish(new Ping(9));
    EXPECT_EQ(g_freeHandlerCalls, 2);
    // Three Pings reached both a and b, which makes 3 x 2 = 6 entries; FreeHandler writes none.
    EXPECT_EQ(log.size(), 6u) << "the Pong subscription is not called";
}

TEST_F(EventBusTest, UnsubscribeRemovesOnlyTheFirstMatch)
{
    Listener press = Make("press", false);
    Listener release = Make("release", false);
    bus.Subscribe<Ping, Listener>(5, &press, &Listener::OnPing);
    bus.Subscribe<Ping, Listener>(5, &release, &Listener::OnPing);
    // Both listeners share id 5, and press was subscribed first, so press goes and release stays.
    bus.Unsubscribe<Ping>(5);
    bus.Unsubscribe<Ping>(6);  // no such id
    bus.Unsubscribe<Pong>(5);  // type that never had a list
    bus.Publish(new Ping(1));
    EXPECT_EQ(log, (std::vector<std::string>{"release:5:1"}));
    EXPECT_EQ(bus.SubscriptionCount<Ping>(), 1u);
}

TEST_F(EventBusTest, PublishWithoutSubscribersFreesTheEventAndLaterSubscribesWork)
{
    EXPECT_FALSE(bus.Publish(new Ping(1)));
    Listener a = Make("a", true);
    bus.Subscribe<Ping, Listener>(1, &a, &Listener::OnPing);
    EXPECT_TRUE(bus.Publish(new Ping(2)));
    bus.Clear();
    EXPECT_FALSE(bus.Publish(new Ping(3))) << "a cleared bus calls nothing";
    EXPECT_EQ(log, (std::vector<std::string>{"a:1:2"}));
}

TEST_F(EventBusTest, HandlerThatUnsubscribesItselfRunsOnceAndItsResultCounts)
{
    Listener first = Make("first", false);
    Listener self = Make("self", true);
    Listener last = Make("last", false);
    self.unsubscribeSelf = true;
    bus.Subscribe<Ping, Listener>(1, &first, &Listener::OnPing);
    bus.Subscribe<Ping, Listener>(2, &self, &Listener::OnPing);
    bus.Subscribe<Ping, Listener>(3, &last, &Listener::OnPing);

    // Only self returns true, so the result must count although its subscription vanished during
    // the call. The walk must also not step over last when the list gets shorter.
    EXPECT_TRUE(bus.Publish(new Ping(1)));
    EXPECT_EQ(log, (std::vector<std::string>{"first:1:1", "self:2:1", "last:3:1"}));
    EXPECT_EQ(bus.SubscriptionCount<Ping>(), 2u);

    log.clear();
    EXPECT_FALSE(bus.Publish(new Ping(2)));
    EXPECT_EQ(log, (std::vector<std::string>{"first:1:2", "last:3:2"}));
}

namespace
{
    // A free function gets no bus passed in, so the test sets this before it publishes.
    EventHandlerMap* g_removeTarget = nullptr;
    bool RemoveSubscriberTwo(std::int32_t, Ping*)
    {
        g_removeTarget->Unsubscribe<Ping>(2);
        return false;
    }
}

TEST_F(EventBusTest, HandlerRemovingALaterOneSkipsItInThisWalk)
{
    Listener victim = Make("victim", true);
    g_removeTarget = &bus;
    bus.Subscribe<Ping>(&RemoveSubscriberTwo, 1);
    bus.Subscribe<Ping, Listener>(2, &victim, &Listener::OnPing);
    // victim would return true, so the false result is a second sign that it was not called.
    EXPECT_FALSE(bus.Publish(new Ping(1)));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(bus.SubscriptionCount<Ping>(), 1u);
}

TEST_F(EventBusTest, SubscriptionAddedDuringPublishRunsFromTheNextPublish)
{
    Listener adder = Make("adder", false);
    Listener added = Make("added", true);
    adder.subscribeAnother = true;
    adder.another = &added;
    bus.Subscribe<Ping, Listener>(1, &adder, &Listener::OnPing);

    EXPECT_FALSE(bus.Publish(new Ping(1))) << "the new handler is not called by this walk";
    EXPECT_EQ(log, (std::vector<std::string>{"adder:1:1"}));

    adder.subscribeAnother = false;
    log.clear();
    EXPECT_TRUE(bus.Publish(new Ping(2)));
    EXPECT_EQ(log, (std::vector<std::string>{"adder:1:2", "added:99:2"}));
}

TEST_F(EventBusTest, NestedPublishOfSameAndOtherTypes)
{
    Listener outer = Make("outer", false);
    Listener inner = Make("inner", false);
    outer.publishNested = true;
    bus.Subscribe<Ping, Listener>(1, &outer, &Listener::OnPing);
    bus.Subscribe<Pong, Listener>(1, &inner, &Listener::OnPong);
    bus.Subscribe<Ping, Listener>(2, &inner, &Listener::OnPing);

    // OnPong returns true, but OnPing ignores what its nested publishes return, so the outer
    // result is still false.
    EXPECT_FALSE(bus.Publish(new Ping(1)));
    // outer logs Ping 1 and publishes Pong, which runs inner at once. Then Ping 101 walks outer
    // and inner in full, and only after that does the first walk go on to inner with Ping 1, whose
    // record must still be alive.
    EXPECT_EQ(log, (std::vector<std::string>{"outer:1:1", "inner:pong", "outer:1:101", "inner:2:101", "inner:2:1"}));
}

TEST_F(EventBusTest, HandlerMayClearTheBusItIsCalledFrom)
{
    Listener clearer = Make("clearer", true);
    Listener after = Make("after", true);
    clearer.clearBus = true;
    bus.Subscribe<Ping, Listener>(1, &clearer, &Listener::OnPing);
    bus.Subscribe<Ping, Listener>(2, &after, &Listener::OnPing);
    bus.Subscribe<Pong, Listener>(3, &after, &Listener::OnPong);

    // The true comes from clearer, whose own subscription was removed while it ran.
    EXPECT_TRUE(bus.Publish(new Ping(1)));
    EXPECT_EQ(log, (std::vector<std::string>{"clearer:1:1"})) << "removed before its turn";
    // Clear drops the lists of all types, not just the one being walked.
    EXPECT_FALSE(bus.Publish(new Pong()));
    EXPECT_EQ(bus.SubscriptionCount<Ping>(), 0u);
}

TEST_F(EventBusTest, UnsubscribeObjectDropsEveryMemberSubscriptionOfThatObject)
{
    Listener gone = Make("gone", true);
    Listener stays = Make("stays", false);
    g_freeHandlerCalls = 0;
    bus.Subscribe<Ping>(&FreeHandler, 0);
    bus.Subscribe<Ping, Listener>(0, &gone, &Listener::OnPing);
    bus.Subscribe<Ping, Listener>(0, &gone, &Listener::OnPing);
    bus.Subscribe<Ping, Listener>(0, &stays, &Listener::OnPing);
    bus.Subscribe<Pong, Listener>(0, &gone, &Listener::OnPong);

    // Id 0 is shared by gone, stays and FreeHandler, so only the object's address can tell them
    // apart. Two Ping subscriptions and one Pong subscription go.
    bus.UnsubscribeObject(&gone);
    EXPECT_FALSE(bus.Publish(new Ping(1)));
    EXPECT_FALSE(bus.Publish(new Pong()));
    EXPECT_EQ(log, (std::vector<std::string>{"stays:0:1"}));
    EXPECT_EQ(g_freeHandlerCalls, 1) << "free functions (editor handlers with id 0) stay";
}

TEST_F(EventBusTest, BusesAreSeparate)
{
    EventHandlerMap other;
    Listener a = Make("a", true);
    other.Subscribe<Ping, Listener>(1, &a, &Listener::OnPing);
    EXPECT_FALSE(bus.Publish(new Ping(1)));
    EXPECT_TRUE(log.empty());
    // TearDown clears only the fixture's bus, so this local one is cleared by hand.
    other.Clear();
}
