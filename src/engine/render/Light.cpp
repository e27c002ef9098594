/*
 * Lists the scene's lights and fog settings while they are enabled and picks the one in use. Each
 * class has its own list, which OnEnable adds to and OnDisable removes from; main and current
 * return the front entry, or null when the list is empty. Entries stand in the order of enabling,
 * so one that is disabled and enabled again goes to the back.
 */
#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/core/Reflection.h"

DESCRIBE_ENUM(engine::LightType, {"Directional", 1});

namespace engine {

namespace {
// Each T gets a separate static list.
template <typename T>
std::vector<T*>& Enabled() {
    static auto* list = new std::vector<T*>();  // never destroyed, as objects may outlive statics at exit
    return *list;
}
template <typename T>
void Remove(T* item) {
    auto& l = Enabled<T>();
    // Removing an item that is not listed changes nothing, and the others keep their order.
    l.erase(std::remove(l.begin(), l.end(), item), l.end());
}
}  // namespace

Light::Light() { ReceiveFrameCalls(false, false, false); }

void Light::Describe(Schema<Light>& s) {
    s.Field("type", &Light::type);
    s.Field("color", &Light::color);
    s.Field("intensity", &Light::intensity);
    s.Field("ambientColor", &Light::ambientColor);
    s.Field("ambientGroundColor", &Light::ambientGroundColor);
}
REGISTER_COMPONENT(Light);

Light* Light::main() { return Enabled<Light>().empty() ? nullptr : Enabled<Light>().front(); }
void Light::OnEnable() { Enabled<Light>().push_back(this); }
void Light::OnDisable() { Remove(this); }

RenderSettings::RenderSettings() { ReceiveFrameCalls(false, false, false); }

void RenderSettings::Describe(Schema<RenderSettings>& s) {
    s.Field("fog", &RenderSettings::fog);
    s.Field("fogColor", &RenderSettings::fogColor);
    s.Field("fogStartDistance", &RenderSettings::fogStartDistance);
    s.Field("fogEndDistance", &RenderSettings::fogEndDistance);
}
REGISTER_COMPONENT(RenderSettings);

RenderSettings* RenderSettings::current() {
    return Enabled<RenderSettings>().empty() ? nullptr : Enabled<RenderSettings>().front();
}
void RenderSettings::OnEnable() { Enabled<RenderSettings>().push_back(this); }
void RenderSettings::OnDisable() { Remove(this); }

}  // namespace engine
