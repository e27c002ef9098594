/*
 * Builds a repeatable ski slope from the game's templates and moves its rider and cameras along
 * it. Build first sets up content, layers and loaders, which the placing of templates depends on,
 * then creates light, cameras, ground and rider, and fills the track row by row from a seeded
 * number sequence. The Scene it returns borrows pointers to objects in the World, so it is usable
 * only until the World is cleared. Callers then call Follow before each frame to set the position
 * along the track.
 */
#include "Showcase.h"

#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"

namespace showcase {

using namespace engine;

namespace {

GameObject* Place(const std::string& model, vec3 at, float yaw = 0.0f, float scale = 1.0f) {
    auto t = Assets::Load<Template>("templates/models/" + model);
    GameObject* go = Instantiate(t->root(), at, math::EulerDegrees({0, yaw, 0}));
    go->transform()->SetLocalScale(vec3(scale));
    return go;
}

// A linear congruential generator: the same seed gives the same sequence, and the state simply
// wraps round on overflow.
struct Lcg {
    unsigned s;
    float Next() {
        s = s * 1664525u + 1013904223u;
        // Uses the upper 24 bits, as the low bits of such a generator are the least random. A
        // float holds 24 bits exactly, so the result is at least 0 and stays below 1.
        return float(s >> 8) / float(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

}  // namespace

Scene Build(int objects, unsigned seed) {
    Assets::SetContentRoot(PD_CONTENT_DIR);
    LayerMask::LoadFromContent();
    SceneBuild::RegisterTemplateLoader();
    RegisterRenderAssetLoaders();
    Scene s;
    Lcg rnd{seed};

    GameObject* settings = GameObject::Create("RenderSettings");
    settings->AddComponent<RenderSettings>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({48, -35, 0});
    sun->AddComponent<Light>();

    // The sky camera draws the miniature sky scene first; the main camera draws the world over it.
    GameObject* skyRoot = Place("SkyScene", {0, 0, 0});
    (void)skyRoot;
    GameObject* skyCam = GameObject::Create("SkyCamera");
    s.sky = skyCam->AddComponent<Camera>();
    s.sky->depth = -1;
    s.sky->cullingMask = LayerMask::GetMask({"Sky"});
    s.sky->useFog = false;
    s.sky->clearFlags = CameraClearFlags::SolidColor;
    s.sky->backgroundColor = Color(0.87f, 0.93f, 1.0f);
    s.sky->farClipPlane = 2000.0f;
    GameObject* mainCam = GameObject::Create("MainCamera");
    s.main = mainCam->AddComponent<Camera>();
    s.main->isMain = true;
    // Clearing the colour here would wipe out the sky that the other camera has just drawn.
    s.main->clearFlags = CameraClearFlags::Nothing;
    // The complement of the sky camera's mask, so no object is drawn by both cameras.
    s.main->cullingMask = ~LayerMask::GetMask({"Sky"});
    s.main->farClipPlane = 220.0f;

    const float length = 40.0f;
    const int strips = 8;
    for (int i = 0; i < strips; ++i) Place("SnowGround", {0, 0, float(i) * length});
    // Counted by hand, like the rider's three parts below; the sky scene, the light and the
    // cameras are not included.
    s.objects += strips;

    GameObject* rider = GameObject::Create("Player");
    s.rider = rider->transform();
    Place("Rider", {0, 0, 0})->transform()->SetParent(s.rider, false);
    Place("SkiTrail", {0, 0.03f, 0})->transform()->SetParent(s.rider, false);
    Place("SnowSpray", {0, 0.1f, -0.5f})->transform()->SetParent(s.rider, false);
    s.objects += 3;

    const char* pines[] = {"PineTree1", "PineTree2", "PineTree3"};
    const char* rocks[] = {"Rock1", "Rock2", "Rock3"};
    const char* pickups[] = {"PowerupMagnet", "PowerupShield", "PowerupLightning"};
    const float span = float(strips) * length;
    int placed = 0;
    // A row every 4 units, 79 at most before the 320 units of snow end. They hold up to 578
    // objects, so a larger request gets no more than that. For 500 the loop stops in the row at z
    // = 276.
    for (float z = 4.0f; placed < objects && z < span; z += 4.0f) {
        // Barriers line the track; forests stand beyond them.
        Place("Barrier", {-7.5f, 0, z});
        Place("Barrier", {7.5f, 0, z});
        placed += 2;
        for (int k = 0; k < 3 && placed < objects; ++k, ++placed) {
            // Sides alternate from the left, so a full row has two pines on the left and one on
            // the right.
            const float side = (k % 2 ? 1.0f : -1.0f);
            const float x = side * rnd.Range(9.0f, 17.0f);
            Place(pines[unsigned(rnd.Next() * 3) % 3], {x, 0.4f, z + rnd.Range(-2, 2)}, rnd.Range(0, 360), rnd.Range(0.9f, 1.4f));
        }
        if (placed >= objects) break;
        // The first matching case wins: z = 144 fits both the rock and the ramp rule and gets a
        // rock.
        if (int(z) % 24 == 0) {
            Place(rocks[unsigned(rnd.Next() * 3) % 3], {rnd.Range(-5, 5), 0, z + 10}, rnd.Range(0, 360), rnd.Range(0.7f, 1.0f));
            ++placed;
        } else if (int(z) % 36 == 8) {
            // The index steps through the three kinds in turn: z = 8, 44 and 80 give 0, 1 and 2.
            Place(pickups[unsigned(z) / 36 % 3], {rnd.Range(-3, 3), 1.2f, z + 6}, 0);
            ++placed;
        } else if (int(z) % 52 == 40) {
            Place("Ramp", {0, 0, z});
            ++placed;
        } else {
            // The conversion to int cuts towards zero, leaving -1, 0 or 1 and so x = -2.5, 0 or
            // 2.5. The middle lane comes up about half the time, since everything between -1 and 1
            // becomes 0.
            const float x = float(int(rnd.Range(-1.99f, 2.0f))) * 2.5f;
            for (int c = 0; c < 3 && placed < objects; ++c, ++placed) Place("Coin", {x, 1.0f, z + float(c) * 1.3f});
        }
    }
    s.objects += placed;
    Follow(s, 0.0f);
    return s;
}

void Follow(Scene& s, float z) {
    // A gentle weave, so the ski trail curves.
    s.rider->SetPosition({std::sin(z * 0.15f) * 1.5f, 0, z + 6.0f});
    // The cosine is the slope of the sine above, so the rider faces the way it moves: at z = 0 it
    // crosses the middle at full turn, 12 degrees.
    s.rider->SetEulerAngles({0, std::cos(z * 0.15f) * 12.0f, 0});
    Transform* t = s.main->transform();
    // Stays 6.5 units behind the rider and at x = 0, so the weave shows as movement across the
    // picture.
    t->SetPosition({0, 4.2f, z + 6.0f - 6.5f});
    t->SetEulerAngles({14, 0, 0});
    // As the sky box behaviour does: same turn, a hundredth of the movement.
    s.sky->transform()->SetPosition(t->position() * 0.01f);
    s.sky->transform()->SetRotation(t->rotation());
    // Both cameras need the same field of view, or sky and world would not line up.
    s.sky->fieldOfView = s.main->fieldOfView;
}

}  // namespace showcase
