#pragma once
// Entity handles through which the menus and the stamina bar reach the elements of their
// scenes; filled by scripts at scene start, never saved.

#include "Architecture/ECS/ComponentStorage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cUiController : public Component
{
public:
    static constexpr std::size_t MAIN_SLOTS = 74;
    static constexpr std::size_t HOW_TO_PLAY_SLOTS = 10;
    static constexpr std::size_t TITLE_LOGO_SLOT = 15; // the 16th slot

    static std::shared_ptr<cUiController> CreateShared() { return std::make_shared<cUiController>(); }
    // The reflected "Title Screen_Logo": the 16th slot.
    ENTITYHANDLE GetTitleLogo() const { return handles[TITLE_LOGO_SLOT]; }
    void SetTitleLogo(ENTITYHANDLE handle) { handles[TITLE_LOGO_SLOT] = handle; }

    std::array<ENTITYHANDLE, MAIN_SLOTS> handles{};
    std::vector<Entity> titleList;
    std::vector<Entity> animatedTitleList;
    std::vector<Entity> menuList;
    std::array<ENTITYHANDLE, HOW_TO_PLAY_SLOTS> howToPlayHandles{};
};

class cPauseMenuUiController : public Component
{
public:
    static constexpr std::size_t SLOTS = 79;
    static constexpr std::size_t STAMINA_BAR_SLOT = 1; // the 2nd slot

    static std::shared_ptr<cPauseMenuUiController> CreateShared() { return std::make_shared<cPauseMenuUiController>(); }
    // The reflected "staminaBar": the 2nd slot.
    ENTITYHANDLE GetStaminaBar() const { return handles[STAMINA_BAR_SLOT]; }
    void SetStaminaBar(ENTITYHANDLE handle) { handles[STAMINA_BAR_SLOT] = handle; }

    std::array<ENTITYHANDLE, SLOTS> handles{};
};

class cStaminaBarUiController : public Component
{
public:
    static constexpr std::size_t FILLER_COUNT = 3;
    static constexpr std::size_t BALL_COUNT = 10;

    static std::shared_ptr<cStaminaBarUiController> CreateShared() { return std::make_shared<cStaminaBarUiController>(); }

    // The fill sounds by the share of the level's experience reached; shared by every
    // controller and replaced by any scene read that carries them.
    static inline std::string fillAudioOneThird = "SFX02.audio";
    static inline std::string fillAudioTwoThird = "SFX02.audio";
    static inline std::string fillAudioThreeThird = "SFX02.audio";

    ENTITYHANDLE playerHandle;
    std::array<ENTITYHANDLE, FILLER_COUNT> fillerHandles{};
    ENTITYHANDLE staminaBar;
    std::array<ENTITYHANDLE, BALL_COUNT> ballHandles{};
    ENTITYHANDLE snailHandle;
    std::array<ENTITYHANDLE, BALL_COUNT> ballBaseHandles{};
    std::vector<Entity> ballList;
    std::vector<Entity> ballBaseList;
    std::int32_t segmentCount = 0; // the player's stamina level, as the bar shows it
};

DECLARE_COMPONENT(cUiController);
DECLARE_COMPONENT(cPauseMenuUiController);
DECLARE_COMPONENT(cStaminaBarUiController);
