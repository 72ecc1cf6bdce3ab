/*
 * Implements the camera component, which owns one Camera and mirrors part of its state. Zoom and
 * the culling switch live in both objects: the component's copies are the ones saved and
 * reflected, while the setters write both sides so that they agree. Loading goes through those two
 * setters for the same reason. Copies never share a Camera, and a Camera about to be freed is
 * first passed to CameraSystem::ForgetCamera.
 */
#include "GameComponents/Graphics/cCamera.h"

#include "GameComponents/Core/ComponentJson.h"
#include "GameComponents/Graphics/GraphicsJson.h"
#include "Renderer/CameraSystem.h"

#include <rttr/registration>

cCamera::cCamera()
{
    // Fills both viewport fields first, because the Camera on the next line is built from them.
    Camera::DesignViewSize(viewportWidth, viewportHeight);
    camera = std::make_unique<Camera>(viewportWidth, viewportHeight);
    // Taken from the new Camera, so the mirrored value matches its zoom from the start and
    // replaces the header's initial value.
    orthographicSize = camera->zoom;
}

// The body runs before the members are destroyed, so the pointer handed over still refers to a
// live Camera.
cCamera::~cCamera() { CameraSystem::ForgetCamera(camera.get()); }

// A unique_ptr cannot be copied, so the Camera is cloned, or built from the viewport size when the
// source has none. The members are listed by hand here and again in operator=, so a new field must
// be added to both or it is lost on copying.
cCamera::cCamera(const cCamera& other)
    : Component(other), viewportWidth(other.viewportWidth), viewportHeight(other.viewportHeight),
      camera(other.camera ? std::make_unique<Camera>(*other.camera)
                          : std::make_unique<Camera>(other.viewportWidth, other.viewportHeight)),
      orthographicSize(other.orthographicSize), backgroundColor(other.backgroundColor),
      defaultValue(other.defaultValue), smoothTime(other.smoothTime), spring(other.spring),
      cameraOffset(other.cameraOffset), applyCulling(other.applyCulling), playerEntity(other.playerEntity),
      lockFollow(other.lockFollow), showCinematicBars(other.showCinematicBars), shakeCamera(other.shakeCamera),
      boomerangReturn(other.boomerangReturn), fadeToBlack(other.fadeToBlack), uiBlur(other.uiBlur),
      swipeDirection(other.swipeDirection)
{
}

cCamera& cCamera::operator=(const cCamera& other)
{
    // Without this test, self-assignment would replace the Camera with a clone and have the old
    // one forgotten.
    if (this != &other)
    {
        // The old Camera goes with the copy; the current camera must not keep pointing at it.
        cCamera copy(other);
        // The clone is made before any member changes. After the swap the local holds the old
        // Camera, and its destructor at the end of this block passes it to ForgetCamera and frees
        // it.
        std::swap(camera, copy.camera);
        Component::operator=(other);
        viewportWidth = other.viewportWidth;
        viewportHeight = other.viewportHeight;
        orthographicSize = other.orthographicSize;
        backgroundColor = other.backgroundColor;
        defaultValue = other.defaultValue;
        smoothTime = other.smoothTime;
        spring = other.spring;
        cameraOffset = other.cameraOffset;
        applyCulling = other.applyCulling;
        playerEntity = other.playerEntity;
        lockFollow = other.lockFollow;
        showCinematicBars = other.showCinematicBars;
        shakeCamera = other.shakeCamera;
        boomerangReturn = other.boomerangReturn;
        fadeToBlack = other.fadeToBlack;
        uiBlur = other.uiBlur;
        swipeDirection = other.swipeDirection;
    }
    return *this;
}

void cCamera::SetOrthographicSize(float size)
{
    // The zoom is stored before UpdateProjection because width and height are passed back
    // unchanged: the zoom is the only new input.
    camera->zoom = size;
    camera->UpdateProjection(camera->width, camera->height);
    orthographicSize = size;
}

void cCamera::SetBackgroundColor(const MathLib::Vector4D& color)
{
    backgroundColor = GraphicsJson::ClampColor(color);
    isDirty = true;
}

void cCamera::SetApplyCulling(bool apply)
{
    applyCulling = apply;
    camera->cullingEnabled = apply;
}

template <>
bool Serialize<cCamera>(JsonWriter& writer, const cCamera& c)
{
    using namespace ComponentJson;
    // The keys must match those in Deserialize. The viewport size is not saved, since the
    // constructor obtains it afresh.
    writer.StartObject(true);
    Write(writer, "Smooth Time", c.smoothTime);
    Write(writer, "Spring", c.spring);
    WriteUint(writer, "playerEntity", c.playerEntity.handleID);
    Write(writer, "Orthographic Size", c.orthographicSize);
    Write(writer, "Default Value", c.defaultValue);
    Write(writer, "Background Color", c.backgroundColor);
    Write(writer, "Camera Offset Value", c.cameraOffset);
    Write(writer, "Apply Culling", c.applyCulling);
    writer.EndObject(true);
    return true;
}

template <>
bool Deserialize<cCamera>(cCamera& c, const std::string& prefix)
{
    using namespace ComponentJson;
    ReadFloat(prefix, "Smooth Time", c.smoothTime);
    ReadFloat(prefix, "Spring", c.spring);
    ReadFloat(prefix, "Default Value", c.defaultValue);
    ReadHandle(prefix, "playerEntity", c.playerEntity);
    // Read into a local, so the projection is updated only when the reader reports a value.
    float size = 0.0f;
    if (ReadFloat(prefix, "Orthographic Size", size))
        c.SetOrthographicSize(size);
    MathLib::Vector4D color;
    if (ReadVec4(prefix, "Background Color", color))
        c.backgroundColor = GraphicsJson::ClampColor(color);
    // Raised on every load, whether or not a colour was read.
    c.isDirty = true;
    ReadVec3(prefix, "Camera Offset Value", c.cameraOffset);
    bool culling = true;
    if (ReadBool(prefix, "Apply Culling", culling))
        c.SetApplyCulling(culling);
    return true;
}

COMPONENT_STORAGE_INSTANCES(cCamera);

// The reference wrapper policy lets a caller edit a field in place, without running its setter.
// Such an edit of the orthographic size or culling reaches only the component's copy; the
// registered Set methods also update the Camera.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<cCamera>("Camera Component")
        .constructor(&cCamera::CreateShared)
        .property("Orthographic Size", &cCamera::orthographicSize)(policy::prop::as_reference_wrapper)
        .property("Smooth Time", &cCamera::smoothTime)(policy::prop::as_reference_wrapper)
        .property("Spring", &cCamera::spring)(policy::prop::as_reference_wrapper)
        .property("playerEntity", &cCamera::playerEntity)
        .property("Background Color", &cCamera::backgroundColor)(policy::prop::as_reference_wrapper)
        .property("Default Value", &cCamera::defaultValue)(policy::prop::as_reference_wrapper)
        .property("Camera Offset Value", &cCamera::cameraOffset)(policy::prop::as_reference_wrapper)
        .property("Apply Culling", &cCamera::applyCulling)(policy::prop::as_reference_wrapper)
        .method("SetOrthographic Size", &cCamera::SetOrthographicSize)
        .method("SetBackground Color", &cCamera::SetBackgroundColor)
        .method("SetCamera Offset Value", &cCamera::SetCameraOffsetValue)
        .method("SetApply Culling", &cCamera::SetApplyCulling);
}
