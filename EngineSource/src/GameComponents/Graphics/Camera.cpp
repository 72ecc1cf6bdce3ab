/*
 * Builds the matrices of a 2D view centred on x and y, and tests boxes against that view. The
 * matrices are cached: a new position shows after UpdateView, a new zoom after UpdateProjection,
 * which rebuilds the view too. Bounds and visibility read position and zoom directly, so they need
 * no rebuild.
 */
#include "GameComponents/Graphics/Camera.h"

#include "WinFramework/Window.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace
{
    constexpr float FALLBACK_VIEW_WIDTH = 1280.0f;
    constexpr float FALLBACK_VIEW_HEIGHT = 720.0f;
}

void Camera::DesignViewSize(float& w, float& h)
{
    // Each dimension falls back on its own: a view width of 1920 with a height of 0 gives 1920 x
    // 720.
    w = g_WindowSettings && g_WindowSettings->viewWidth > 0.0f ? g_WindowSettings->viewWidth : FALLBACK_VIEW_WIDTH;
    h = g_WindowSettings && g_WindowSettings->viewHeight > 0.0f ? g_WindowSettings->viewHeight : FALLBACK_VIEW_HEIGHT;
}

Camera::Camera(float w, float h) : width(w), height(h) { UpdateProjection(w, h); }

void Camera::UpdateProjection(float w, float h)
{
    orthographic = glm::ortho(-w * 0.5f, w * 0.5f, -h * 0.5f, h * 0.5f, -1.0f, 1.0f);
    // Zoom scales about the view centre: with w 1280 and zoom 2, a point 320 from the centre
    // reaches the edge instead of 640.
    projection = orthographic * glm::scale(glm::mat4(1.0f), glm::vec3(zoom, zoom, zoom));
    UpdateView();
}

void Camera::UpdateView()
{
    view = glm::lookAt(glm::vec3(x, y, 0.0f), glm::vec3(x, y, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

void Camera::GetViewBounds(MathLib::Vector2D& outMin, MathLib::Vector2D& outMax, float margin) const
{
    float w = 0.0f;
    float h = 0.0f;
    DesignViewSize(w, h);
    const float hx = margin * w / zoom * 0.5f;
    const float hy = margin * h / zoom * 0.5f;
    outMin = MathLib::Vector2D(x - hx, y - hy);
    outMax = MathLib::Vector2D(x + hx, y + hy);
}

bool Camera::IsVisible(const MathLib::Vector2D& centre, const MathLib::Vector2D& size, float margin, bool force) const
{
    if (!force && !cullingEnabled)
        return true;
    float w = 0.0f;
    float h = 0.0f;
    DesignViewSize(w, h);
    // Half the view plus half the box, less the centre distance. With width 1280, zoom 2, margin 1
    // and a box 100 wide, the limit is 320 + 50: a distance of 369 is visible, 370 is not.
    const float gapX = margin * w / zoom * 0.5f + size.x * 0.5f - std::fabs(centre.x - x);
    const float gapY = margin * h / zoom * 0.5f + size.y * 0.5f - std::fabs(centre.y - y);
    return gapX > 0.0f && gapY > 0.0f;
}
