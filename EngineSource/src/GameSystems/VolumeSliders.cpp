/*
 * Steps a volume by 0.2 within 0 to 1 and turns it into a knob position by interpolating between
 * two positions stored in the knob's cUiLogic.
 */
#include "GameSystems/VolumeSliders.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Graphics/cRectTransform.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "Math/Vector3D.h"

namespace VolumeSliders
{
    // For example 0.5 gives 0.3, while 0.15 gives 0 and not a negative volume.
    float StepDown(float volume) { return volume > 0.2f ? volume - 0.2f : 0.0f; }

    float StepUp(float volume) { return volume < 0.8f ? volume + 0.2f : 1.0f; }

    void PlaceKnob(Entity knob, float volume)
    {
        Core& core = Core::Get();
        const cUiLogic* logic = core.GetComponent<cUiLogic>(knob);
        cRectTransform* rect = core.GetComponent<cRectTransform>(knob);
        if (logic == nullptr || rect == nullptr)
            return;
        rect->SetPosition(MathLib::Vector3DLerp(logic->OriginalPosition2, logic->NewPosition2, volume));
    }

    // The rect is neither read nor written here, so a knob without one is still updated.
    void PlaceKnobForTween(Entity knob, float volume)
    {
        cUiLogic* logic = Core::Get().GetComponent<cUiLogic>(knob);
        if (logic == nullptr)
            return;
        const MathLib::Vector3D at = MathLib::Vector3DLerp(logic->OriginalPosition2, logic->NewPosition2, volume);
        logic->SetNewPosition(at);
        MathLib::Vector3D below = at;
        below.y -= 0.15f;
        logic->SetOriginalPosition(below);
    }
}
