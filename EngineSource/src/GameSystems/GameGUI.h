#pragma once
// The menu system of a world. Registered in its place of the system order with its signature;
// the menus come later. Every world runs its own; the global menu-system pointer names the one
// the menus and controller scripts read and write.

#include "Architecture/ECS/System.h"

class GameGUI : public System
{
public:
    GameGUI() = default;
    // A GameGUI that the global pointer names at its destruction hands the pointer to world 0's
    // GameGUI, or null when world 0 has none (or is this one's).
    ~GameGUI() override;
    GameGUI(const GameGUI&) = delete;
    GameGUI& operator=(const GameGUI&) = delete;

    // Sets the signature and names this instance in the global pointer, so it names the
    // GameGUI of the world initialised last.
    void Init() override;
    void Update() override {}
    void Render() override {}
    void OnEntityAdded(Entity) override {}
    void OnEntityRemoved(Entity) override {}

    // The global menu-system pointer; null when no GameGUI is named.
    static GameGUI* Get();
    static void SetInstance(GameGUI* instance);
};
