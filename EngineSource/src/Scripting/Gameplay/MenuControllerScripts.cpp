/*
 * Prepares the title screen: entities are looked up by name into the controller's handle arrays,
 * and the menu lists are then built from a slot view of that controller, so the arrays must be
 * filled first. A second script starts the music source.
 */
#include "Scripting/MenuScripts.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameSystems/GameGUI.h"
#include "GameSystems/Menus/MenuElements.h"

namespace
{
    // Slot i receives the entity called names[i], so the order of the table decides which slot is
    // which.
    template <std::size_t N, std::size_t M>
    void FillByName(std::array<ENTITYHANDLE, N>& slots, const std::array<const char*, M>& names)
    {
        static_assert(N == M, "one name per slot");
        Core& core = Core::Get();
        for (std::size_t i = 0; i < N; ++i)
            slots[i].Setter(core.FindEntityByName(names[i]));
    }

    // Clearing first keeps a repeated Start from doubling the entries.
    template <std::size_t M>
    void Rebuild(std::vector<Entity>& list, const MenuElements& slots, const std::array<const char*, M>& names)
    {
        list.clear();
        for (const char* name : names)
            list.push_back(slots.Slot(name));
    }
}

void UiControllerScript::Start()
{
    // Done before the controller is looked up, so the menus are reset even when this entity has
    // none.
    if (GameGUI* menus = GameGUI::Get())
        menus->ResetToTitle();
    cUiController* controller = Core::Get().GetComponent<cUiController>(entityID);
    if (controller == nullptr)
        return;
    FillByName(controller->handles, MenuSlots::TITLE_MAIN);
    FillByName(controller->howToPlayHandles, MenuSlots::TITLE_HOW_TO_PLAY);
    const MenuElements slots = MenuElements::Title(*controller);
    Rebuild(controller->titleList, slots, MenuSlots::TITLE_LIST);
    Rebuild(controller->animatedTitleList, slots, MenuSlots::ANIMATED_TITLE_LIST);
    Rebuild(controller->menuList, slots, MenuSlots::MENU_LIST);
}

void MainMenuBGM::Start()
{
    if (cAudioSource* source = Core::Get().GetComponent<cAudioSource>(entityID))
        source->SetisPlaying(true);
}
