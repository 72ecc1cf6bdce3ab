#include "Scripting/MenuScripts.h"

#include "Architecture/ECS/Core.h"
#include "GameComponents/Core/cAnimation.h"
#include "GameComponents/Graphics/cSprite.h"
#include "GameComponents/Graphics/cUiLogic.h"
#include "Managers/GameSceneManager/GameSceneManager.h"
#include "Managers/GameSceneManager/SceneJobs.h"
#include "WinFramework/FrameTimer.h"

namespace
{
    // Each logo stays fully shown this long after its appearing tween (seconds).
    constexpr float LOGO_HOLD_TIME = 1.0f;
    // Where the second logo's sheet starts before its animation plays (the field only).
    const MathLib::Vector2D SECOND_LOGO_MIN_UV(0.0f, 0.11f);

    // The tween component of a logo; null when the logo is missing or lacks a component it needs.
    struct Logo
    {
        cUiLogic* logic = nullptr;
        cSprite* sprite = nullptr;
        cAnimation* animation = nullptr;

        // Seconds its appearing tween takes: "Delay Time" plus "Animate Time".
        float In() const { return logic ? logic->DelayTime + logic->AnimateTime : 0.0f; }
        float Animate() const { return logic ? logic->AnimateTime : 0.0f; }
        void Show() const
        {
            if (logic)
                logic->ActivateFlag = true;
        }
        void Hide() const
        {
            if (logic)
                logic->ResetFlag = true;
        }
    };

    Logo FindLogo(Core& core, const char* name)
    {
        Logo logo;
        const Entity entity = core.FindEntityByName(name);
        if (entity != 0)
            logo.logic = core.GetComponent<cUiLogic>(entity);
        return logo;
    }

    // The animated logo needs its sprite and animation as well.
    Logo FindAnimatedLogo(Core& core, const char* name)
    {
        Logo logo;
        const Entity entity = core.FindEntityByName(name);
        if (entity == 0)
            return logo;
        cUiLogic* logic = core.GetComponent<cUiLogic>(entity);
        cSprite* sprite = core.GetComponent<cSprite>(entity);
        cAnimation* animation = core.GetComponent<cAnimation>(entity);
        if (logic && sprite && animation)
            logo = Logo{logic, sprite, animation};
        return logo;
    }
}

void SplashScreenScript::Update()
{
    Core& core = Core::Get();
    const Logo first = FindLogo(core, "Corvane");
    const Logo copyright = FindLogo(core, "CorvaneCopyright");
    const Logo second = FindAnimatedLogo(core, "Vell Kora");
    const Logo third = FindLogo(core, "FMOD");

    splashTimer += FrameTimer::GetDeltaTime();

    if (splashStage == 0)
    {
        if (!firstLogoStarted)
        {
            if (second.sprite)
            {
                second.sprite->MinUV = SECOND_LOGO_MIN_UV;
                second.animation->playAnimationFlag = false;
                second.animation->currentAnimationDuration = 0.0f;
            }
            first.Show();
            copyright.Show();
            firstLogoStarted = true;
        }
        if (splashTimer > first.In() + LOGO_HOLD_TIME)
        {
            first.Hide();
            copyright.Hide();
            splashStage = 1;
            splashTimer = 0.0f;
        }
    }
    if (splashStage == 1)
    {
        if (!secondLogoStarted)
        {
            second.Show();
            secondLogoStarted = true;
        }
        if (splashTimer > second.In() && logoAnimationPending)
        {
            if (second.animation)
                second.animation->playAnimationFlag = true;
            logoAnimationPending = false;
        }
        if (splashTimer > second.In() + LOGO_HOLD_TIME)
        {
            second.Hide();
            splashStage = 2;
            splashTimer = 0.0f;
        }
    }
    if (splashStage == 2)
    {
        if (!thirdLogoStarted)
        {
            third.Show();
            thirdLogoStarted = true;
        }
        if (splashTimer > third.In() + LOGO_HOLD_TIME)
        {
            third.Hide();
            splashStage = 3;
        }
    }

    // Asked again every frame until the scene manager changes the scene at the end of one.
    if (splashTimer > second.In() + LOGO_HOLD_TIME + first.Animate() + third.Animate())
    {
        LoadLoadingScreenScene(false);
        if (GameSceneManager* scenes = GameSceneManager::Get())
        {
            scenes->ChangeSceneByIndex(COMMON_LOADING_SCREEN);
            scenes->SetLoadMode(LOAD_MODE_ASSET_LOADER);
        }
    }
}
