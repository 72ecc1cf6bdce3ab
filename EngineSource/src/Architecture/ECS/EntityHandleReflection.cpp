// Reflection of ENTITYHANDLE: component properties that name another entity hold one.

#include "Architecture/ECS/ECSTypes.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
    rttr::registration::class_<ENTITYHANDLE>("ENTITYHANDLE")
        .constructor<>()
        .property("handleID", &ENTITYHANDLE::handleID)
        .method("Setter", &ENTITYHANDLE::Setter)
        .method("Getter", &ENTITYHANDLE::Getter);
}
