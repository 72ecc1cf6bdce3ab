// The message queue's order without a window, text conversion and headless message boxes.

#include "Platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // The tests share platform state that outlives a test body, so TearDown shuts the platform
    // down after each one, also when an ASSERT has ended the body early.
    class MessageQueueTest : public ::testing::Test
    {
    protected:
        void TearDown() override { Platform::ShutdownPlatform(); }
    };
}

TEST_F(MessageQueueTest, PostedMessagesComeInOrderAndQuitComesLast)
{
    // The quit is posted first and still has to come out last: its code 7 appears as the wParam of
    // WM_QUIT once both user messages are gone.
    Platform::PostQuitMessage(7);
    Platform::PostMessageW(nullptr, Platform::WM_USER, 1, 2);
    Platform::PostMessageW(nullptr, Platform::WM_USER + 1, 3, 4);

    Platform::MSG message;
    ASSERT_TRUE(Platform::PeekMessageW(&message, nullptr, 0, 0, Platform::PM_NOREMOVE));
    EXPECT_EQ(message.message, Platform::WM_USER); // peeking leaves it queued
    ASSERT_TRUE(Platform::PeekMessageW(&message, nullptr, 0, 0, Platform::PM_REMOVE));
    EXPECT_EQ(message.message, Platform::WM_USER);
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_EQ(message.lParam, 2);
    ASSERT_TRUE(Platform::PeekMessageW(&message, nullptr, 0, 0, Platform::PM_REMOVE));
    EXPECT_EQ(message.message, Platform::WM_USER + 1);
    ASSERT_TRUE(Platform::PeekMessageW(&message, nullptr, 0, 0, Platform::PM_REMOVE));
    EXPECT_EQ(message.message, Platform::WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.hwnd, nullptr);
    // The previous peek removed WM_QUIT, so one posted quit is handed out once and the queue is
    // then empty.
    EXPECT_FALSE(Platform::PeekMessageW(&message, nullptr, 0, 0, Platform::PM_REMOVE));
    // Dispatching a message without a window does nothing.
    EXPECT_EQ(Platform::DispatchMessageW(&message), 0);
}

TEST_F(MessageQueueTest, MessagesForAWindowThatDoesNotExistAreRefused)
{
    // No window was created in this test, so this made-up handle value can match none.
    auto* stale = reinterpret_cast<Platform::HWND>(std::uintptr_t(0x1000));
    EXPECT_FALSE(Platform::PostMessageW(stale, Platform::WM_CLOSE, 0, 0));
    EXPECT_EQ(Platform::SendMessageW(stale, Platform::WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(Platform::DestroyWindow(stale));
    Platform::MSG message;
    // The refused post must not leave a message behind either.
    EXPECT_FALSE(Platform::PeekMessageW(&message, nullptr, 0, 0, Platform::PM_REMOVE));
}

TEST_F(MessageQueueTest, TextConvertsBothWays)
{
    // After the ASCII part come sequences of two, three and four bytes: U+00E9, U+20AC and
    // U+1F3AE. The last lies beyond 16 bits.
    const std::string utf8 = "Brevitane \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE";
    const std::wstring wide = Platform::Utf8ToWide(utf8);
    EXPECT_EQ(wide, std::wstring(L"Brevitane \u00E9\u20AC\U0001F3AE"));
    EXPECT_EQ(Platform::WideToUtf8(wide), utf8);
    // A broken sequence becomes one replacement character and the rest still converts.
    EXPECT_EQ(Platform::Utf8ToWide("a\xC3z"), std::wstring(L"a\uFFFDz"));
}

TEST_F(MessageQueueTest, HeadlessMessageBoxesGoToStandardError)
{
    // Must be set before the message box call. The final 1 overwrites a value inherited from the
    // environment.
    setenv("BREVITANE_HEADLESS", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Platform::MessageBoxA(nullptr, "SetPixelFormat() failed", "Error", Platform::MB_OK), Platform::IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: SetPixelFormat() failed\n");
}
