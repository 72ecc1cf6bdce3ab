#pragma once
// The game camera's component: owns one Camera and the camera scripts' settings.

#include "Architecture/ECS/ComponentStorage.h"
#include "GameComponents/Graphics/Camera.h"
#include "Math/Vector3D.h"
#include "Math/Vector4D.h"

#include <cstdint>
#include <memory>

class cCamera : public Component
{
public:
    // The view size comes from the window settings at construction.
    cCamera();
    // The copy gets a Camera of its own holding the same state.
    cCamera(const cCamera& other);
    cCamera& operator=(const cCamera& other);
    // The current camera is forgotten when it is this component's (see CameraSystem).
    ~cCamera() override;

    static std::shared_ptr<cCamera> CreateShared() { return std::make_shared<cCamera>(); }

    void SetOrthographicSize(float size);
    void SetBackgroundColor(const MathLib::Vector4D& color);
    void SetCameraOffsetValue(const MathLib::Vector3D& offset) { cameraOffset = offset; }
    void SetApplyCulling(bool apply);

    float viewportWidth = 0.0f; // pixels
    float viewportHeight = 0.0f;
    std::unique_ptr<Camera> camera;
    float orthographicSize = 1.0f;
    MathLib::Vector4D backgroundColor{0.3f, 0.2f, 0.1f, 1.0f};
    float defaultValue = 0.4f;
    float smoothTime = 0.4f;
    float spring = 0.2f;
    MathLib::Vector3D cameraOffset;
    bool applyCulling = true;
    ENTITYHANDLE playerEntity;
    // Effect switches of the room camera; neither saved nor reflected.
    bool lockFollow = false;
    bool showCinematicBars = false;
    bool shakeCamera = false;
    bool boomerangReturn = false;
    bool fadeToBlack = false;
    bool uiBlur = false;
    std::uint8_t swipeDirection = 0; // 0 to 4
};

DECLARE_COMPONENT(cCamera);
