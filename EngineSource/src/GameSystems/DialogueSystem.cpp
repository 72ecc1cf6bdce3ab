#include "GameSystems/DialogueSystem.h"

#include "Architecture/ECS/Core.h"
#include "Architecture/ECS/SystemSignature.h"
#include "GameComponents/Core/cAudioSource.h"
#include "GameComponents/Core/cDialogue.h"
#include "GameComponents/Core/cTransform.h"
#include "GameComponents/Graphics/cDynamicBackground.h"
#include "GameComponents/Graphics/cLabel.h"
#include "Math/MathLib.h"
#include "WinFramework/FrameTimer.h"
#include "WinFramework/Window.h"

#include <algorithm>

namespace
{
    constexpr float DEFAULT_PIXELS_PER_UNIT = 256.0f;

    // Share of a transition done after elapsed seconds, 0 to 1. A duration of 0 (or less) is
    // done at once, also in a frame of time 0.
    float Progress(float elapsed, float duration)
    {
        return duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    }

    void StartLineSound(const cDialogue& dialogue, cAudioSource* sound)
    {
        if (sound == nullptr || dialogue.AudioName.empty())
            return;
        sound->SetAudioFile(dialogue.AudioName);
        sound->SetisPlaying(true);
    }

    void StepPopUp(cDialogue& d, const MathLib::Vector2D& at, float dt, float pixelsPerUnit)
    {
        if (d.Transition != POP_UP_UP && d.Transition != POP_UP_DOWN)
        {
            d.transitionPosition = at * pixelsPerUnit;
            d.positionInPlace = true;
            d.positionRunning = false;
            return;
        }
        // The end points follow an entity that moves during the movement.
        MathLib::Vector2D from = at - d.TransitionOffset;
        MathLib::Vector2D to = at;
        if (d.positionInPlace)
        {
            from = at;
            to = d.Transition == POP_UP_UP ? at + d.TransitionOffset : at - d.TransitionOffset;
        }
        d.positionTimer += dt;
        d.transitionPosition = MathLib::Vector2DLerp(from, to, Progress(d.positionTimer, d.TransitionDuration)) * pixelsPerUnit;
        if (d.positionTimer >= d.TransitionDuration)
        {
            d.positionTimer = 0.0f;
            d.positionInPlace = !d.positionInPlace;
            d.positionRunning = false;
        }
    }

    void StepFade(cDialogue& d, float dt)
    {
        if (d.Animation != FADE_IN_OUT)
        {
            d.fadeLevel = 1.0f;
            d.fadedOut = !d.fadedOut;
            d.fadeRunning = false;
            return;
        }
        const float from = d.fadedOut ? 0.0f : 1.0f;
        d.fadeTimer += dt;
        d.fadeLevel = MathLib::LerpClamped(from, 1.0f - from, Progress(d.fadeTimer, d.TransitionDuration));
        if (d.fadeTimer >= d.TransitionDuration)
        {
            d.fadeTimer = 0.0f;
            d.fadedOut = !d.fadedOut;
            d.fadeRunning = false;
        }
    }

    void PlaceLabel(const cDialogue& d, cLabel& label)
    {
        const MathLib::Vector2D& q = d.transitionPosition;
        const MathLib::Vector2D& o = label.TextOffset;
        const float h = label.TextExtents[2] + label.TextExtents[3];
        const float halfWidth = label.TextExtents[0] / 2.0f;
        switch (d.anchor)
        {
        case 0: label.Position = MathLib::Vector2D(q.x + o.x - halfWidth, q.y + o.y + h); break;
        case 1: label.Position = MathLib::Vector2D(q.x + o.x, q.y + o.y + h); break;
        case 2: label.Position = MathLib::Vector2D(q.x + o.x + halfWidth, q.y + o.y + h); break;
        default: break; // the text system's placement stands
        }
    }
}

void DialogueSystem::Init()
{
    DeclareSystemSignature<DialogueSystem>({COMPONENT_TRANSFORM, COMPONENT_DIALOGUE, COMPONENT_LABEL});
    _world = Core::Get().GetCurrentWorld();
}

void DialogueSystem::Update()
{
    // Dialogue goes on while the world is paused, so the pause flag is not looked at.
    if (_world == nullptr)
        return;
    ComponentManager& components = _world->GetComponentManager();
    const float dt = FrameTimer::GetDeltaTime();
    const float pixelsPerUnit = g_WindowSettings ? g_WindowSettings->pixelsPerUnit : DEFAULT_PIXELS_PER_UNIT;
    entities.ForEach([&](Entity e) {
        const cTransform* transform = components.GetComponent<cTransform>(e);
        cDialogue* dialogue = components.GetComponent<cDialogue>(e);
        cLabel* label = components.GetComponent<cLabel>(e);
        if (transform == nullptr || dialogue == nullptr || label == nullptr)
            return;
        Step(*transform, *dialogue, *label, components.GetComponent<cDynamicBackground>(e),
             components.GetComponent<cAudioSource>(e), dt, pixelsPerUnit);
    });
}

void DialogueSystem::Step(const cTransform& transform, cDialogue& d, cLabel& label, cDynamicBackground* bubble,
                          cAudioSource* sound, float dt, float pixelsPerUnit)
{
    // The label is drawn through its parent's matrix (as the text system places it), so it is
    // anchored on the local position: the global one would count the parent twice.
    const MathLib::Vector2D at(transform.localPosition.x, transform.localPosition.y);
    if (d.positionRunning)
        StepPopUp(d, at, dt, pixelsPerUnit);
    if (d.fadeRunning)
        StepFade(d, dt);
    if (bubble != nullptr)
        bubble->SetFadeLevel(d.fadeLevel);
    PlaceLabel(d, label);
    label.SetFadeLevel(d.fadeLevel);
    label.SetText(d.lineText);

    const bool transitionRunning = d.positionRunning || d.fadeRunning;
    if (d.advancePending && !transitionRunning)
    {
        d.advancePending = false;
        if (d.fadedOut)
        {
            // The line has just been hidden: show the next one (handled below in this frame).
            d.NextLine();
            if (!d.ended)
                d.Interact = true;
        }
        else
            StartLineSound(d, sound); // the line has just been shown
    }

    // An Interact raised while a transition runs stays set and is taken in the first frame in
    // which both have ended: a key held down advances one line per pair of transitions.
    if (d.Interact && !d.positionRunning && !d.fadeRunning)
    {
        d.Interact = false;
        if (d.shown)
            d.advancePending = true; // hide the current line first
        else
        {
            d.NextLine();
            d.advancePending = false;
            StartLineSound(d, sound);
        }
        d.positionRunning = true;
        d.fadeRunning = true;
    }

    if (d.RestartDialog)
    {
        d.RestartDialog = false;
        d.Reset();
    }

    if (d.Autoplay)
    {
        d.autoplayWasOn = true;
        d.autoplayCountdown -= dt;
        if (d.autoplayCountdown < 0.0f)
        {
            const float shortest = std::min(d.AutoplayInterval.x, d.AutoplayInterval.y);
            const float longest = std::max(d.AutoplayInterval.x, d.AutoplayInterval.y);
            d.autoplayCountdown = RandomFloat(shortest, longest);
            d.Interact = true;
        }
    }
    else if (d.autoplayWasOn && !d.fadedOut)
    {
        // Switched off while a line is fully shown (or once it is): advance once more.
        d.autoplayWasOn = false;
        d.Interact = true;
    }
}
