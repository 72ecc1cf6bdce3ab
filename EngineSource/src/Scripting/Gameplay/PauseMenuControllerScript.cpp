/*
 * Resolves the pause menu's slot names to entities at start, stores each handle under the index of
 * its name and reports what is missing.
 */
#include "Scripting/MenuScripts.h"

#include "Architecture/ECS/Core.h"
#include "Debug/Diagnostics.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Graphics/cUiControllers.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "GameSystems/GameGUIPause.h"

#include <cstring>

void PauseMenuUiControllerScript::Start()
{
    Core& core = Core::Get();
    cPauseMenuUiController* c = core.GetComponent<cPauseMenuUiController>(entityID);
    if (c == nullptr)
        return;
    const auto& names = PauseBook::SlotNames();
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        // An empty name leaves its handle untouched but still uses up an index, so the later slots
        // stay aligned with the table.
        if (names[i][0] == '\0')
            continue;
        const Entity entity = core.FindEntityByName(names[i]);
        // Stored before the checks, which only report: the handle is set even when the entity or
        // its component is missing.
        c->handles[i].Setter(entity);
        // This slot needs a cAudioSource where the others need a cUiLogic.
        const bool isAudio = std::strcmp(names[i], "ButtonsAudio") == 0;
        if (entity == 0)
            Debug::Diagnostic("PauseMenuUiControllerScript", std::string("no entity \"") + names[i] + "\"; its slot is skipped");
        else if (!isAudio && core.GetComponent<cUiLogic>(entity) == nullptr)
            Debug::Diagnostic("PauseMenuUiControllerScript",
                              std::string("\"") + names[i] + "\" has no cUiLogic; its slot is skipped");
        else if (isAudio && core.GetComponent<cAudioSource>(entity) == nullptr)
            Debug::Diagnostic("PauseMenuUiControllerScript", "\"ButtonsAudio\" has no cAudioSource; no click is played");
    }
}
