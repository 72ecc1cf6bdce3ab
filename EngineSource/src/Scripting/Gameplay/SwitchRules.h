#pragma once
// How the scripts that react to a cTriggerSwitch read it.

#include "Architecture/ECS/Core.h"
#include "GameComponents/Gameplay/cPlatformComponents.h"

// The switch has just turned ON. The drivers copy currentState into previousState once per
// frame, so an Update consumer sees this in exactly one of its updates whichever runs first.
inline bool RisingEdge(const cTriggerSwitch& triggerSwitch)
{
    return triggerSwitch.currentState == ON && triggerSwitch.previousState == OFF;
}

// The entity whose switch a script that may serve another entity reads: the one its own
// cAttachAttribute names when that id is not 0, else the script's own entity.
inline Entity SwitchEntity(Entity self)
{
    if (const cAttachAttribute* attach = Core::Get().GetComponent<cAttachAttribute>(self))
        if (attach->_attachedEntityID.handleID != 0)
            return attach->_attachedEntityID.handleID;
    return self;
}
