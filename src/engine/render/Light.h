#pragma once
// The scene's lighting: one directional light (its forward is the direction the light travels) with a
// soft two-tone ambient, and the scene's distance fog. The first enabled one of each is used; without
// a light, a soft default from above keeps models readable.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

template <typename T> struct Schema;

enum class LightType { Directional = 1 };

class Light : public Behaviour {
public:
    Light();
    static void Describe(Schema<Light>& s);

    LightType type = LightType::Directional;
    Color color{1.0f, 0.95f, 0.86f, 1.0f};
    float intensity = 0.62f;
    Color ambientColor{0.56f, 0.64f, 0.80f, 1.0f};        // from the sky (faces pointing up)
    Color ambientGroundColor{0.44f, 0.46f, 0.58f, 1.0f};  // from the snow (faces pointing down)

    static Light* main();
    void OnEnable() override;
    void OnDisable() override;
};

class RenderSettings : public Behaviour {
public:
    RenderSettings();
    static void Describe(Schema<RenderSettings>& s);

    bool fog = true;
    Color fogColor{0.87f, 0.93f, 1.0f, 1.0f};  // the sky's horizon
    float fogStartDistance = 45.0f;
    float fogEndDistance = 170.0f;

    static RenderSettings* current();
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
