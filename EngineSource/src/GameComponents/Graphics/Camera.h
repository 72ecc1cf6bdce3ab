#pragma once
// The matrices of one orthographic 2D view, in pixels.

#include "Math/Vector2D.h"
#include "Math/Vector4D.h"

#include <glm/mat4x4.hpp>

class Camera
{
public:
    Camera(float width, float height);

    // The design view size in pixels: the window settings' view size, 1280 x 720 before they exist.
    static void DesignViewSize(float& width, float& height);

    // Rebuilds the orthographic and projection matrices for the size, then the view.
    void UpdateProjection(float width, float height);
    // Rebuilds the view from the position.
    void UpdateView();
    // The camera position -/+ margin x the design view size / zoom x 0.5, pixels.
    void GetViewBounds(MathLib::Vector2D& outMin, MathLib::Vector2D& outMax, float margin) const;
    // Whether a box of size around centre overlaps the widened view; culling off answers true
    // unless force is set. A NaN answers false.
    bool IsVisible(const MathLib::Vector2D& centre, const MathLib::Vector2D& size, float margin, bool force) const;

    glm::mat4 projection{1.0f};
    glm::mat4 view{1.0f};
    glm::mat4 orthographic{1.0f};
    float x = 0.0f; // pixels
    float y = 0.0f;
    float zoom = 1.0f;
    MathLib::Vector4D backgroundColor{0.1f, 0.2f, 0.3f, 1.0f};
    bool cullingEnabled = true;
    float width = 0.0f;
    float height = 0.0f;
};
