#include "GameSystems/GameGUI.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"

namespace
{
    GameGUI* g_instance = nullptr;
    // The GameGUI initialised as world 0's; remembered so that a destructor never has to look
    // into worlds that may be half torn down.
    GameGUI* g_worldZeroInstance = nullptr;
}

GameGUI::~GameGUI()
{
    if (g_worldZeroInstance == this)
        g_worldZeroInstance = nullptr;
    if (g_instance == this)
        g_instance = g_worldZeroInstance;
}

void GameGUI::Init()
{
    DeclareSystemSignature<GameGUI>({COMPONENT_SPRITE, COMPONENT_RECTTRANSFORM, COMPONENT_UILOGIC, COMPONENT_UICONTROLLER});
    // World::Init runs while its Core has made the new world current.
    if (Core::Get().GetCurrentWorldIndex() == 0)
        g_worldZeroInstance = this;
    g_instance = this;
}

void GameGUI::Update()
{
    if (paused)
        return;
    // Only the first open page takes input.
    if (_pauseMenuActive)
        _pauseMenu.Update();
    else if (_pauseOptionsActive)
        _pauseOptionsMenu.Update();
    else if (_confirmationActive)
        _confirmation.Update();
    UpdatePauseBook();
}

void GameGUI::Render()
{
    if (_pauseMenuActive)
        _pauseMenu.Render();
    if (_pauseOptionsActive)
        _pauseOptionsMenu.Render();
    if (_confirmationActive)
        _confirmation.Render();
}

GameGUI* GameGUI::Get()
{
    return g_instance;
}

void GameGUI::SetInstance(GameGUI* instance)
{
    g_instance = instance;
}
