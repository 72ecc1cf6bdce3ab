#include "GameComponents/Graphics/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

Camera::Camera(float w, float h) : width(w), height(h) { UpdateProjection(w, h); }

void Camera::UpdateProjection(float w, float h)
{
    orthographic = glm::ortho(-w * 0.5f, w * 0.5f, -h * 0.5f, h * 0.5f, -1.0f, 1.0f);
    projection = orthographic * glm::scale(glm::mat4(1.0f), glm::vec3(zoom, zoom, zoom));
    UpdateView();
}

void Camera::UpdateView()
{
    view = glm::lookAt(glm::vec3(x, y, 0.0f), glm::vec3(x, y, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}
