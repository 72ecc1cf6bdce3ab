// The title menus over frames of 1/60 s with recorded input: title screen, main menu, How To
// Play, options with the volume sliders, credits and the quit Yes/No, read from the elements'
// cUiLogic flags, the clicks and the channel groups.

#include "Support/OutputLines.h"
#include "Support/TitleMenuFixture.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace TestSupport;
using namespace MenuInput;

namespace
{
    // Drives the title menus as a player would and checks what they leave behind. A test builds
    // the title scene, feeds presses at chosen frames through Play, then reads flags, volumes,
    // menu state and sound counts. Flags gives four places, where a stands for ActivateFlag, r for
    // ResetFlag, A for ActivateFlag2 and a dash for a flag not set. Flags pile up over presses
    // until ClearFlags, so the place of that call decides which presses a check sees. Frame length
    // matters too, as several pages ignore input for a short time after they open.
    class TitleMenus : public TitleMenuFixture
    {
    };

    // With half-second frames, a delay of 0.3 s or 0.15 s has run out by the next frame. These
    // tests show what holds when a delay alone cannot keep an opening press from also counting on
    // the page it opened.
    class TitleMenusLongFrames : public TitleMenuFixture
    {
    protected:
        double FrameSeconds() const override { return 0.5; }
    };

    // getline drops the newline and gives no extra empty line after a final one, so the size
    // equals the number of printed lines; empty text gives an empty vector.
    std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
}

// One frame without input starts the title, then a select enters the menu. The flags are cleared
// in between, so the second half reads only what the select did.
TEST_F(TitleMenus, TitleSelectShowsTheMainMenuWithStartGameHighlighted)
{
    BuildTitle();
    input->RunFrame();
    // The first update restarts the music and starts the animated title.
    EXPECT_EQ(Plays("BGM_Music"), 1);
    EXPECT_EQ(Flags("TitleScreenInfoText02"), "--A-");
    EXPECT_EQ(Flags("LightPuff10"), "--A-");
    EXPECT_FALSE(menus()._firstFrame);
    ClearFlags();

    Play({{0, KEY_SPACE}});
    EXPECT_TRUE(menus().IsGameMenuActive());
    EXPECT_FALSE(menus()._titleScreen);
    EXPECT_EQ(Plays("ButtonsAudio"), 1);
    EXPECT_EQ(Flags("SkyBG"), "--A-");
    EXPECT_EQ(Flags("TitleScreenInfoText02"), "-r--");
    EXPECT_EQ(Flags("LightPuff01"), "-r--");
    for (const char* shown : {"CloudBG", "Cliff", "LeftMG", "GameLogo", "HowToPlayText2", "OptionsText", "CreditsText",
                              "QuitGameText"})
        EXPECT_EQ(Flags(shown), "a---") << shown;
    EXPECT_EQ(Flags("StartGameText"), "--A-");
    EXPECT_EQ(Flags("StartGameIcon"), "--A-");
    // Only the highlighted row shows its icon, so the other icons must get no flag at all, not
    // even a reset.
    for (const char* icon : {"HowToPlayIcon", "OptionsIcon", "CreditsIcon", "QuitGameIcon"})
        EXPECT_EQ(Flags(icon), "----") << icon;
    EXPECT_EQ(Plays("BGM_Music"), 1) << "the music is not restarted again";
}

// The highlight moves over rows 0 to 4 and starts at 0. Four presses reach row 4; the fifth stays
// there instead of wrapping to 0, yet still logs and clicks.
TEST_F(TitleMenus, DownStopsAtQuitGameAndLogsEveryPress)
{
    BuildTitle();
    EnterMainMenu();
    testing::internal::CaptureStdout();
    // The presses sit two frames apart, which leaves an idle frame between them. The third comes
    // from the gamepad stick, marked by true, and must move the same highlight as the keys.
    Play({{0, KEY_DOWN}, {2, KEY_DOWN}, {4, InputManager::LEFT_Y_DOWN_SLOT, true}, {6, KEY_DOWN}, {8, KEY_DOWN}});
    const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "selected menu button = 1");
    EXPECT_EQ(lines[3], "selected menu button = 4");
    EXPECT_EQ(lines[4], "selected menu button = 4");
    // The 1 is the click of the select that entered the main menu, the 5 are the Down presses.
    EXPECT_EQ(Plays("ButtonsAudio"), 1 + 5) << "every press clicks, also at the end";
    EXPECT_EQ(menus()._gameMenu.current, 4);
    EXPECT_EQ(Flags("QuitGameText"), "--A-");
    EXPECT_EQ(Flags("QuitGameIcon"), "--A-");
    EXPECT_EQ(Flags("StartGameText"), "---R");
    EXPECT_EQ(Flags("StartGameIcon"), "-r--");

    // GetCapturedStdout ended the first capture, so a new one is needed. Comparing the whole text
    // also proves that Up logs exactly one line.
    testing::internal::CaptureStdout();
    Play({{0, KEY_UP}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "selected menu button = 3\n");
}

// During the main menu's delay a select acts as a switch: 6 frames are 0.1 s, so the second press
// turns the input off without starting the game. The list stays visible, and the next select turns
// the input on again.
TEST_F(TitleMenus, EarlySelectTurnsTheMenuInputOffUntilTheNextSelect)
{
    BuildTitle();
    // Entering the main menu, then select again 0.1 s later: inside the 0.3 s delay.
    Play({{0, KEY_SPACE}, {6, KEY_SPACE}}, 10);
    EXPECT_FALSE(menus().IsGameMenuActive());
    EXPECT_FALSE(menus().IsOptionsMenuActive() || menus().IsHowToPlayActive() || menus().IsCreditsActive());
    EXPECT_EQ(Flags("StartGameText"), "--A-") << "the menu stays on screen";
    testing::internal::CaptureStdout();
    Play({{0, KEY_DOWN}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the menu ignores input";
    Play({{0, KEY_SPACE}});
    EXPECT_TRUE(menus().IsGameMenuActive());
}

// Select opens the page from row 1 and closes it again, but only after the page's own delay. While
// the page is open the main menu must not react to the same key, or an ignored press would switch
// its input on.
TEST_F(TitleMenus, HowToPlayIgnoresSelectForItsDelayThenReturns)
{
    BuildTitle();
    EnterMainMenu();
    // EnterMainMenu has to leave the 0.3 s delay run out, since this select comes just 2 frames
    // later and must open the page.
    Play({{0, KEY_DOWN}, {2, KEY_SPACE}});
    ASSERT_TRUE(menus().IsHowToPlayActive());
    EXPECT_FALSE(menus().IsGameMenuActive());
    // Only ResetFlag is read, because the row also carries the flag it got when Down moved off it.
    EXPECT_TRUE(Logic("StartGameText").ResetFlag) << "the menu list is hidden";
    EXPECT_EQ(Flags("HowToPlayJump"), "a---");
    EXPECT_EQ(Flags("HowToPlayLineDecor"), "a---");
    EXPECT_EQ(Flags("OptionsForeground"), "a---");
    EXPECT_EQ(Flags("PausedBackText"), "--A-");
    ClearFlags();

    // 0.25 s after the opening: ignored, and the main menu is not toggled either.
    Play({{15, KEY_SPACE}});
    EXPECT_TRUE(menus().IsHowToPlayActive());
    EXPECT_FALSE(menus().IsGameMenuActive());
    // At least 20 frames, 0.33 s, have now passed since the opening. The ignored press did not
    // restart the delay, or this one, 5 frames after it, would be ignored as well.
    Play({{5, KEY_SPACE}});
    EXPECT_FALSE(menus().IsHowToPlayActive());
    EXPECT_TRUE(menus().IsGameMenuActive());
    EXPECT_EQ(Flags("HowToPlayText2"), "--A-");
    EXPECT_EQ(Flags("HowToPlayIcon"), "--A-");
    EXPECT_EQ(Flags("HowToPlayJump"), "-r--");
    EXPECT_EQ(Flags("PausedBackIcon"), "-r--");
    EXPECT_EQ(Flags("OptionsVignette"), "-r--");

    // Reopening starts the delay again.
    Play({{20, KEY_SPACE}, {22, KEY_SPACE}});
    // The first press waited 20 frames, 0.33 s, to clear the main menu's delay and reopened the
    // page; the second came 2 frames later and must have been ignored.
    EXPECT_TRUE(menus().IsHowToPlayActive());
}

// Walks the credits in both directions, then leaves them by both ends. A turn must click once,
// show the new page, hide the old one and pulse the arrow of the pressed direction.
TEST_F(TitleMenus, CreditsPagesTurnOneClickAPress)
{
    BuildTitle();
    EnterMainMenu();
    Play({{0, KEY_DOWN}, {2, KEY_DOWN}, {4, KEY_DOWN}, {6, KEY_SPACE}});
    ASSERT_TRUE(menus().IsCreditsActive());
    EXPECT_EQ(Flags("Credits_Text"), "a---");
    EXPECT_EQ(Flags("QOBA_Text"), "a---");
    EXPECT_EQ(Flags("UI_Next_1"), "a---");
    EXPECT_EQ(Flags("OptionsForeground"), "----") << "the credits keep the foreground hidden";
    EXPECT_TRUE(Get<cSprite>("CorvaneCopyright")->visible);

    struct Turn
    {
        std::uint8_t key;
        int page;
        const char* shown;  // first entity of the page reached
        const char* hidden; // first entity of the page left
        // The arrow that gets ActivateFlag2: UI_Next_1 for Right, UI_Prev_1 for Left.
        const char* pulsed;
    };
    // The pages run 2, 3, 4, 5, 6, back to 5 and 4, then forward to 5, so pages 4 and 5 are
    // entered from both sides. The order of the rows matters, because a turn starts from the page
    // the previous one reached.
    const Turn turns[] = {
        {KEY_RIGHT, 2, "KEST_Text", "QOBA_Text", "UI_Next_1"},   {KEY_RIGHT, 3, "President_Name", "PYM_Grp", "UI_Next_1"},
        {KEY_RIGHT, 4, "Executive_Right", "Instructors_Grp", "UI_Next_1"}, {KEY_RIGHT, 5, "ThanksGrp", "Executives_Text", "UI_Next_1"},
        {KEY_RIGHT, 6, "FMOD_Image", "Thanks_Text", "UI_Next_1"}, {KEY_LEFT, 5, "Thanks_Text", "MadeWithFMOD", "UI_Prev_1"},
        {KEY_LEFT, 4, "Executives_Left", "ThanksGrp", "UI_Prev_1"}, {KEY_RIGHT, 5, "Thanks_Text", "Executives_Right", "UI_Next_1"},
    };
    // Starts from the clicks made on the way here. The increment in the loop demands one click per
    // turn, and the total is used again after the walk.
    int clicks = Plays("ButtonsAudio");
    for (const Turn& turn : turns)
    {
        SCOPED_TRACE(std::to_string(turn.page));
        // Without this a flag left by an earlier turn could satisfy the checks, as page 5 and the
        // arrows come up more than once.
        ClearFlags();
        Play({{0, turn.key}});
        EXPECT_EQ(menus()._creditsMenu.page, turn.page);
        EXPECT_TRUE(Logic(turn.shown).ActivateFlag);
        EXPECT_TRUE(Logic(turn.hidden).ResetFlag);
        EXPECT_TRUE(Logic(turn.pulsed).ActivateFlag2);
        EXPECT_EQ(Plays("ButtonsAudio"), ++clicks);
    }
    EXPECT_EQ(Flags("UI_Prev_1"), "----") << "Right does not touch the back arrow";

    // Right on page 6 closes with Credits highlighted; Left on page 1 closes as well.
    Play({{0, KEY_RIGHT}});
    // Page 6 is on screen now. The flags must be cleared here, because the turn from 5 to 6 has
    // just reset ThanksGrp, which is expected untouched below.
    ClearFlags();
    Play({{0, KEY_RIGHT}});
    EXPECT_FALSE(menus().IsCreditsActive());
    EXPECT_TRUE(menus().IsGameMenuActive());
    EXPECT_EQ(Flags("CreditsText"), "--A-");
    EXPECT_EQ(Flags("CreditsIcon"), "--A-");
    EXPECT_EQ(Flags("QOBA_Grp"), "-r--");
    EXPECT_EQ(Flags("ThanksGrp"), "----") << "the page-5 pair is not in the hidden set";
    EXPECT_FALSE(Get<cSprite>("CorvaneCopyright")->visible);
    EXPECT_EQ(Plays("ButtonsAudio"), clicks + 2);

    // The 30 frames, 0.5 s, outlast the main menu's delay. A single Left then closes the credits,
    // which also shows that they reopen on page 1: from page 6, where they were left, it would
    // only turn to page 5.
    Play({{30, KEY_SPACE}, {32, KEY_LEFT}});
    EXPECT_FALSE(menus().IsCreditsActive());
    EXPECT_TRUE(menus().IsGameMenuActive());
}

// Goes down the rows music, sound, narration and back. A press changes the volume by 0.2, limited
// to the range 0 to 1, and the knob follows at x = -1 + 2 * volume, so 0.2 puts it at -0.6.
TEST_F(TitleMenus, VolumeSlidersStepAndPlaceTheirKnobs)
{
    BuildTitle();
    // Set before the page opens, since opening places the knobs from the stored volumes: 0 gives x
    // = -1.
    audio._bgmVolume = 0.0f;
    EnterMainMenu();
    Play({{0, KEY_DOWN}, {2, KEY_DOWN}, {4, KEY_SPACE}}, 6);
    ASSERT_TRUE(menus().IsOptionsMenuActive());
    EXPECT_EQ(Flags("PausedMusicText"), "--A-");
    EXPECT_EQ(Flags("PausedMusicArrow_L"), "a---");
    EXPECT_EQ(Flags("PausedSoundUnShell_R"), "a---");
    EXPECT_EQ(Flags("OptionsForeground"), "a---");
    EXPECT_FLOAT_EQ(Get<cRectTransform>("PausedMusicSliderKnob")->Position.x, -1.0f);
    EXPECT_FLOAT_EQ(Get<cRectTransform>("PausedSoundSliderKnob")->Position.x, 1.0f);
    const int clicks = Plays("ButtonsAudio");

    // Five steps climb from 0 to 1. The sixth would give 1.2 and must stay at 1, while the arrow
    // and shell still react.
    const float rights[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    for (const float expected : rights)
    {
        ClearFlags();
        Play({{0, KEY_RIGHT}});
        EXPECT_FLOAT_EQ(GroupVolume(BGM), expected);
        EXPECT_FLOAT_EQ(Get<cRectTransform>("PausedMusicSliderKnob")->Position.x, -1.0f + 2.0f * expected);
        EXPECT_TRUE(Get<cRectTransform>("PausedMusicSliderKnob")->isDirty);
        EXPECT_EQ(Flags("PausedMusicShell_R"), "--A-");
        EXPECT_EQ(Flags("PausedMusicArrow_R"), "--A-");
    }
    EXPECT_EQ(audio._bgmVolume, 1.0f) << "five steps from 0 land on exactly 1";
    EXPECT_EQ(GroupVolume(SFX), 1.0f) << "the music row leaves the sound groups";

    Play({{0, KEY_DOWN}});
    EXPECT_EQ(Flags("PausedSoundText"), "--A-");
    // The UnShell elements work opposite to the text: the row that gains the highlight resets its
    // own, and the row that loses it activates them.
    EXPECT_EQ(Flags("PausedSoundUnShell_L"), "---R");
    EXPECT_EQ(Flags("PausedMusicText"), "---R");
    EXPECT_EQ(Flags("PausedMusicUnShell_L"), "--A-");
    EXPECT_EQ(Flags("PausedMusicIcon"), "-r--");
    const float lefts[] = {0.8f, 0.6f, 0.4f, 0.2f};
    for (const float expected : lefts)
    {
        Play({{0, KEY_LEFT}});
        EXPECT_FLOAT_EQ(GroupVolume(SFX), expected);
        // One row drives both groups, so they must stay equal after each step.
        EXPECT_EQ(GroupVolume(SFX_PAUSE), GroupVolume(SFX));
    }
    // By hand the fifth step from 1 gives 0, but 0.2 has no exact binary form and the rounded
    // differences end just above it. One more press goes below 0 and is limited to exactly 0.
    Play({{0, KEY_LEFT}});
    EXPECT_GT(GroupVolume(SFX), 0.0f) << "single-precision steps leave a rest above 0";
    EXPECT_LT(GroupVolume(SFX), 1e-6f);
    Play({{0, KEY_LEFT}});
    EXPECT_EQ(GroupVolume(SFX), 0.0f);
    EXPECT_EQ(GroupVolume(SFX_PAUSE), 0.0f);
    // Six Rights, one Down and six Lefts, including the presses that were stopped at a limit.
    EXPECT_EQ(Plays("ButtonsAudio"), clicks + 6 + 1 + 6);

    // The narration row: a step from 0.1 drops to 0, and only NARRATION changes.
    audio._narrationVolume = 0.1f;
    Play({{0, KEY_DOWN}, {2, KEY_LEFT}});
    EXPECT_EQ(GroupVolume(NARRATION), 0.0f);
    EXPECT_EQ(GroupVolume(BGM), 1.0f);

    // Back: silent, main menu with Options highlighted, knobs set up for their tweens.
    const int beforeBack = Plays("ButtonsAudio");
    ClearFlags();
    Play({{0, KEY_DOWN}, {2, KEY_SPACE}});
    EXPECT_EQ(Plays("ButtonsAudio"), beforeBack + 1) << "only the Down clicks";
    EXPECT_FALSE(menus().IsOptionsMenuActive());
    EXPECT_TRUE(menus().IsGameMenuActive());
    EXPECT_EQ(Flags("OptionsText"), "--A-");
    EXPECT_EQ(Flags("PausedSoundSliderKnob"), "-r--");
    EXPECT_EQ(Flags("PausedMusicShell_L"), "----") << "the shells are left to their own tweens";
    EXPECT_EQ(Flags("OptionsBackground"), "-r--");
    // Closing prepares the knob's slide: both positions keep the x of the volume, -1 + 2 * 1 = 1,
    // and the original y lies 0.15 under the new one, 0.35 against 0.5.
    const cUiLogic& knob = Logic("PausedMusicSliderKnob");
    EXPECT_FLOAT_EQ(knob.NewPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(knob.OriginalPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(knob.OriginalPosition.y, 0.5f - 0.15f);
    EXPECT_FLOAT_EQ(knob.NewPosition.y, 0.5f);

    // Reopening re-places every knob from the stored volumes and highlights the music row.
    Get<cRectTransform>("PausedSoundSliderKnob")->Position = MathLib::Vector3D(9.0f, 9.0f, 0.0f);
    // Position and colour are spoilt first, so the right values below can only come from the
    // reopening.
    Get<cSprite>("PausedSoundSliderKnob")->SpriteColor = MathLib::Vector4D(0.0f, 0.0f, 0.0f, 0.0f);
    // Leaves the selection on narration, so a 0 afterwards proves the reset to the music row.
    menus()._optionsMenu.current = 2;
    ClearFlags();
    Play({{0, KEY_SPACE}}, 2);
    ASSERT_TRUE(menus().IsOptionsMenuActive());
    EXPECT_EQ(menus()._optionsMenu.current, 0);
    // The sound volume was taken down to 0 above, hence x = -1 + 2 * 0 = -1.
    EXPECT_FLOAT_EQ(Get<cRectTransform>("PausedSoundSliderKnob")->Position.x, -1.0f);
    EXPECT_FLOAT_EQ(Get<cSprite>("PausedSoundSliderKnob")->SpriteColor.w, 1.0f);
    EXPECT_EQ(Flags("PausedMusicText"), "--A-");
}

// The Yes/No ignores moves for 0.15 s, 9 frames, after it opens and again after a move. No returns
// to the main menu, Yes requests the quit.
TEST_F(TitleMenus, QuitYesNoWaitsItsDelayAndAnswers)
{
    BuildTitle();
    EnterMainMenu();
    Play({{0, KEY_DOWN}, {2, KEY_DOWN}, {4, KEY_DOWN}, {6, KEY_DOWN}, {8, KEY_SPACE}});
    ASSERT_TRUE(menus().IsQuitMenuActive());
    EXPECT_EQ(menus().GetConfirmAction(), 1);
    EXPECT_EQ(Flags("ConfirmationYesText"), "--A-");
    EXPECT_EQ(Flags("ConfirmationNoText"), "a---");
    EXPECT_EQ(Flags("ConfirmationLineDecor"), "----");
    EXPECT_FALSE(Logic("CloudBG").ResetFlag || Logic("QuitGameText").ResetFlag) << "the main menu stays on screen";

    // Right within 0.15 s of the opening is ignored; later it moves to No and restarts the delay.
    Play({{5, KEY_RIGHT}});
    EXPECT_EQ(menus()._quitMenu.current, 0);
    // Right now comes at least 11 frames after the opening and is taken. Left follows 4 frames
    // later, 0.07 s into the restarted delay, and is dropped, which leaves No selected.
    Play({{6, KEY_RIGHT}, {10, KEY_LEFT}});
    EXPECT_EQ(menus()._quitMenu.current, 1);
    // Two events show in one string, as no ClearFlags lies between them: No was shown at the
    // opening and highlighted by the move. In the same way the Yes icon was highlighted first and
    // reset when the selection left it.
    EXPECT_EQ(Flags("ConfirmationNoText"), "a-A-");
    EXPECT_EQ(Flags("ConfirmationYesIcon"), "-rA-");

    ClearFlags();
    // 12 frames, 0.2 s, let the delay after the move to No run out.
    Play({{12, KEY_SPACE}});
    EXPECT_FALSE(menus().IsQuitMenuActive());
    EXPECT_TRUE(menus().IsGameMenuActive());
    EXPECT_EQ(Flags("QuitGameText"), "--A-");
    EXPECT_EQ(Flags("ConfirmationNoIcon"), "-r--");
    EXPECT_FALSE(scenes.IsQuitRequested());

    // Reopened with Yes selected; Yes quits.
    Play({{30, KEY_SPACE}, {45, InputManager::LEFT_X_RIGHT_SLOT, true}, {60, InputManager::LEFT_X_LEFT_SLOT, true},
          {75, PAD_A, true}});
    // The presses were 15 frames, 0.25 s, apart and so cleared the delay: open, stick to No, stick
    // back to Yes, answer with the gamepad button.
    EXPECT_TRUE(scenes.IsQuitRequested());
}

// If the page also read the press that opened it, that press would answer Yes and quit at once,
// since Yes is preselected and no delay holds at 0.5 s a frame.
TEST_F(TitleMenusLongFrames, APageTakesNoSelectInTheFrameThatOpenedIt)
{
    BuildTitle();
    Play({{0, KEY_SPACE}, {2, KEY_DOWN}, {4, KEY_DOWN}, {6, KEY_DOWN}, {8, KEY_DOWN}, {10, KEY_SPACE}}, 12);
    EXPECT_TRUE(menus().IsQuitMenuActive()) << "one press on Quit Game opens the Yes/No";
    EXPECT_FALSE(scenes.IsQuitRequested());
    Play({{1, KEY_SPACE}});
    EXPECT_TRUE(scenes.IsQuitRequested()) << "Yes is still there for the next press";
}

// The same rule on a page that select closes: read twice in one frame, the press would open the
// page and shut it again.
TEST_F(TitleMenusLongFrames, HowToPlayStaysOpenAfterItsOpeningPress)
{
    BuildTitle();
    Play({{0, KEY_SPACE}, {2, KEY_DOWN}, {4, KEY_SPACE}}, 6);
    EXPECT_TRUE(menus().IsHowToPlayActive());
    Play({{0, KEY_SPACE}});
    EXPECT_FALSE(menus().IsHowToPlayActive());
    EXPECT_TRUE(menus().IsGameMenuActive());
}

// Select only requests the change. The new scene and its overlay are in place once this pass has
// ended and the next has begun, so the index is read after both calls.
TEST_F(TitleMenus, StartGameRequestsTheFirstCutsceneWithThePauseOverlayAndStopsTheMusic)
{
    BuildTitle();
    EnterMainMenu();
    ASSERT_TRUE(Get<cAudioSource>("BGM_Music")->isPlaying);
    Play({{0, KEY_SPACE}});
    EXPECT_FALSE(Get<cAudioSource>("BGM_Music")->isPlaying);
    EXPECT_TRUE(scenes.IsChangeRequested());
    frames.EndScenePass();
    frames.BeginScenePass();
    EXPECT_EQ(scenes.GetCurrentSceneIndex(), 3);
    EXPECT_TRUE(scenes.IsOverlaySceneActive(12)) << "the deferred pause overlay came with the new scene";
}

// The menu state outlives a load of the title, so starting the controller has to put it back. The
// test leaves options open and then starts the controller a second time.
TEST_F(TitleMenus, LoadingTheTitleAgainResetsTheMenusAndRefillsTheSlots)
{
    BuildTitle();
    EnterMainMenu();
    Play({{0, KEY_DOWN}, {2, KEY_DOWN}, {4, KEY_SPACE}});
    ASSERT_TRUE(menus().IsOptionsMenuActive());
    // A value other than 0 makes the reset visible.
    menus().SetConfirmAction(3);

    StartController();
    EXPECT_FALSE(menus().IsOptionsMenuActive() || menus().IsGameMenuActive());
    EXPECT_TRUE(menus()._titleScreen);
    EXPECT_TRUE(menus()._firstFrame);
    EXPECT_EQ(menus().GetConfirmAction(), 0);
    const cUiController& slots = *core().GetComponent<cUiController>(controller);
    // Lists that were appended to instead of refilled would hold 6, 22 and 28 entries by now.
    EXPECT_EQ(slots.titleList.size(), 3u);
    EXPECT_EQ(slots.animatedTitleList.size(), 11u);
    ASSERT_EQ(slots.menuList.size(), 14u);
    EXPECT_EQ(slots.menuList[6], core().FindEntityByName("HowToPlayText2"));
    // The logo accessor is bound to the Cliff element, not to GameLogo.
    EXPECT_EQ(slots.GetTitleLogo().Getter(), core().FindEntityByName("Cliff"));
    EXPECT_EQ(slots.handles.back().Getter(), core().FindEntityByName("ButtonsAudio"));
    EXPECT_EQ(slots.howToPlayHandles.back().Getter(), core().FindEntityByName("HowToPlayIcon"));

    // The title screen again: the first select enters the main menu at Start Game.
    ClearFlags();
    Play({{0, KEY_SPACE}}, 2);
    EXPECT_TRUE(menus().IsGameMenuActive());
    // The highlight stood on row 2 before the load, so 0 proves a reset.
    EXPECT_EQ(menus()._gameMenu.current, 0);
    EXPECT_EQ(Flags("StartGameText"), "--A-");
}

// A slot whose element is missing keeps its place with entity 0, so the indices of the others do
// not shift. It is reported once per load, however often the menus reach it.
TEST_F(TitleMenus, MissingElementsAreSkippedWithOneDiagnosticPerSlotAndLoad)
{
    BuildTitle({"LightPuff07", "StartGameIcon", "CreditsText"});
    const cUiController& slots = *core().GetComponent<cUiController>(controller);
    ASSERT_EQ(slots.animatedTitleList.size(), 11u);
    EXPECT_EQ(std::count(slots.animatedTitleList.begin(), slots.animatedTitleList.end(), 0u), 1);
    EXPECT_EQ(slots.animatedTitleList[7], 0u);

    // Start Game is highlighted three times here, so its missing icon is asked for repeatedly and
    // a second report would show in the counts.
    auto run = [&] {
        testing::internal::CaptureStdout();
        // The title, the main menu, and Start Game highlighted again after a move.
        Play({{0, KEY_SPACE}, {20, KEY_DOWN}, {22, KEY_UP}, {24, KEY_DOWN}, {26, KEY_UP}});
        return testing::internal::GetCapturedStdout();
    };
    std::string out = run();
    EXPECT_EQ(CountLines(out, "[GameGUI]: slot \"LightPuff07\" names no entity with a cUiLogic; skipped"), 1) << out;
    EXPECT_EQ(CountLines(out, "[GameGUI]: slot \"StartGameIcon\""), 1) << out;
    // Three elements were left out, so three reports in total prove that no other slot complains.
    EXPECT_EQ(CountLines(out, "[GameGUI]:"), 3) << out;
    EXPECT_TRUE(Logic("StartGameText").ActivateFlag2) << "the elements that are there still work";
    EXPECT_TRUE(menus().IsGameMenuActive());

    StartController();
    out = run();
    EXPECT_EQ(CountLines(out, "[GameGUI]:"), 3) << "a new load reports again: " << out;
}

namespace
{
    // Set: the scene has "UiController" without its component; clear: no "UiController".
    class TitleMenusWithoutController : public TitleMenuFixture, public ::testing::WithParamInterface<bool>
    {
    };
}

// Exactly one of the two switches is set in either run. With a controller these presses would
// enter the menu, move and open a page; without it they must cause no output, flag or sound.
TEST_P(TitleMenusWithoutController, LeaveTheMenusAlone)
{
    BuildTitle({}, !GetParam(), GetParam());
    testing::internal::CaptureStdout();
    Play({{0, KEY_SPACE}, {30, KEY_DOWN}, {32, KEY_SPACE}, {34, KEY_RIGHT}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(menus().IsGameMenuActive());
    EXPECT_EQ(Flags("StartGameText"), "----");
    EXPECT_EQ(Plays("ButtonsAudio"), 0);
    EXPECT_EQ(Plays("BGM_Music"), 0);
}

INSTANTIATE_TEST_SUITE_P(TitleMenus, TitleMenusWithoutController, ::testing::Bool());

// Calls Start directly on a local script object. entityID has to be set first, as it picks the
// entity whose source is played.
TEST_F(TitleMenus, MenuMusicStartsItsOwnSound)
{
    BuildTitle();
    const Entity music = core().FindEntityByName("BGM_Music");
    // Checked as a difference, so the result does not depend on what building the title played.
    const int before = Plays("BGM_Music");
    MainMenuBGM script;
    script.entityID = music;
    script.Start();
    EXPECT_EQ(Plays("BGM_Music"), before + 1);
    EXPECT_TRUE(Get<cAudioSource>("BGM_Music")->isPlaying);
    // An entity without a sound source: nothing.
    script.entityID = core().FindEntityByName("SkyBG");
    script.Start();
    EXPECT_EQ(Plays("BGM_Music"), before + 1);
}
