#pragma once
// The entity names the game's code looks up in each scene of the sample content, with the
// components and scripts each must carry. A scene that lacks such a name, holds it twice (sets
// excepted), or holds it without what the code reads there is refused, so a fault shows when the
// content is built and not as a silent miss in a run. The loading screens' running icon must be
// the second entity (it loads as entity 2); a level needs the player, every entity its director
// names and an exit.

#include "Architecture/ECS/ECSTypes.h"

#include <string>
#include <vector>

class World;

namespace ContentNames
{
    // Problems with the looked-up names of sceneFile ("MainMenu.scene"), whose entities, in
    // creation order, are in world; places[i] says where entities[i] was described ("file:line"),
    // source is the description itself. One line per problem, each naming a file; empty when the
    // scene is sound or none of its names are looked up.
    std::vector<std::string> Check(World& world, const std::string& sceneFile, const std::vector<Entity>& entities,
                                   const std::vector<std::string>& places, const std::string& source);

    // The director's program-wide names back to their defaults, so that a level is checked against
    // the names its own description gives. Call before reading each description.
    void ResetSharedNames();
}
