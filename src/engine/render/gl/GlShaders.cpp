/*
 * Holds the GLSL source of the renderer's programs as text and hands it out as vertex and fragment
 * pairs. The fog and grain variants are the plain mesh bodies with #define lines put in front, and
 * the fog function is pasted into the mesh and dynamic fragment bodies, so an edit to a shared
 * piece reaches each program built from it. Shaders() returns the pairs without a #version line;
 * WithHeader has to add it before a body is compiled.
 */
#include "engine/render/gl/GlShaders.h"

namespace engine::gl {

namespace {

const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
uniform mat4 u_viewProj;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform float u_lit;
uniform float u_emission;
uniform float u_grain;
// Clip z scaled and offset: a pass drawn behind another keeps to its own part of the depth range.
uniform vec2 u_depthRange;
out vec4 v_color;
// Fog: the distance to the camera is smooth over a face of a piece (small beside its distance), so
// it is taken per vertex and interpolated, instead of a position and a square root per pixel. Snow
// keeps them per pixel: a run's start is one large face, and its grain fades within a few units.
#if defined(FOG) && !defined(GRAIN)
uniform vec3 u_cameraPos;
out float v_distance;
#endif
#ifdef GRAIN
out float v_grain;
out vec3 v_world;
#endif
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    // Shapes get their proportions in the mesh; objects scale about evenly, so the model matrix
    // turns normals well enough and spares an inverse per vertex (software GL feels that).
    vec3 n = normalize(mat3(model) * a_normal);
    float diffuse = max(dot(n, -u_lightDir), 0.0);
    vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5);
    vec3 light = ambient + u_lightColor * diffuse;
    light = mix(light, vec3(1.0), max(u_emission, 1.0 - u_lit));
    vec3 color = a_color.rgb * i_color.rgb * light;
    // Lit colours roll off softly above 0.85 instead of clipping, so sunlit snow keeps its facets
    // however bright a scene sets its sun. Unlit colours stay exactly as given.
    vec3 over = max(color - 0.85, 0.0);
    color = mix(color, min(color, 0.85) + over / (1.0 + over * 6.67), u_lit * (1.0 - u_emission));
    v_color = vec4(color, a_color.a * i_color.a);
#if defined(FOG) && !defined(GRAIN)
    v_distance = distance(world.xyz, u_cameraPos);
#endif
#ifdef GRAIN
    v_world = world.xyz;
    // Grooming only marks the faces the snowcat drove over, not the sides of a piece.
    v_grain = u_grain * smoothstep(0.7, 0.95, n.y);
#endif
    gl_Position = u_viewProj * world;
    gl_Position.z = gl_Position.z * u_depthRange.x + gl_Position.w * u_depthRange.y;
}
)";

// The linear form needs no division per pixel: with x = 0.01 and y = -0.2, fog starts at distance
// 20 and is complete at 120. The clamp keeps nearer and farther points at exactly 0 and 1.
const char* kFog = R"(
uniform vec3 u_cameraPos;
// Set per material, so that no pixel pays for what is the same over a whole draw: the colour light
// fades to (black for additive light, which fades out instead of turning into fog-coloured haze),
// and the fog's share at a distance d as d * x + y before clamping (0, 0 where there is no fog).
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;
vec3 applyFog(vec3 color, float d) {
    return mix(color, u_fogColor, clamp(d * u_fogRange.x + u_fogRange.y, 0.0, 1.0));
}
)";

// Three builds of the mesh shaders, as a software rasteriser runs both sides of every branch for
// every pixel: plain (no fog: a sky, an unfogged camera), FOG, and FOG with GRAIN (snow). Each gives
// what the full one would give for the materials it is chosen for.
const std::string kMeshFragment = std::string(R"(
precision highp float;
in vec4 v_color;
#if defined(FOG) && !defined(GRAIN)
in float v_distance;
#endif
#ifdef GRAIN
in float v_grain;
in vec3 v_world;
#endif
out vec4 fragColor;
#ifdef FOG
)") + kFog + R"(
#endif
#ifdef GRAIN
// Groomed corduroy: fine ridges along the fall line, and the snowcat's passes a few units wide, each
// a shade apart. Both depend on x alone, so pieces the slope carries past line up seamlessly. The
// ridges fade out with distance before they are finer than a pixel and shimmer.
vec3 applyGrain(vec3 color, float x, float d) {
    float fade = v_grain * (1.0 - smoothstep(14.0, 38.0, d));
    if (fade <= 0.0) return color;  // past the fade, or not a groomed face
    float ridge = abs(fract(x * 2.2) - 0.5) * 2.0;
    float pass = fract(floor(x * 0.3125 + 0.5) * 0.618);
    return color * (1.0 - fade * (0.075 * ridge * ridge + 0.05 * pass));
}
#endif
void main() {
#ifdef GRAIN
    float d = distance(v_world, u_cameraPos);
    fragColor = vec4(applyFog(applyGrain(v_color.rgb, v_world.x, d), d), v_color.a);
#elif defined(FOG)
    fragColor = vec4(applyFog(v_color.rgb, v_distance), v_color.a);
#else
    fragColor = v_color;
#endif
}
)";

// The grain define sets FOG as well, since the GRAIN branch of the fragment shader calls applyFog
// and reads u_cameraPos, which are pasted in under FOG alone.
const std::string kFogDefine = "#define FOG 1\n", kGrainDefine = "#define FOG 1\n#define GRAIN 1\n";
// Both stages of a program must get the same defines, or the in and out variables that pass
// between them no longer match and the link fails.
const std::string kMeshFogVertex = kFogDefine + kMeshVertex, kMeshFogFragment = kFogDefine + kMeshFragment;
// In this build a groomed face darkens by under 12.5 percent at most. Passes are 3.2 units wide: x
// = 1 falls in pass 0 with no extra shade, x = 2 in pass 1, which is 0.05 * 0.618, about 3 percent
// darker.
const std::string kMeshGrainVertex = kGrainDefine + kMeshVertex, kMeshGrainFragment = kGrainDefine + kMeshFragment;

// Positions arrive in world space, so there is no model matrix and no lighting here. The depth
// scaling must stay the same as in the mesh shader, or particles would be tested against meshes in
// a different part of the depth range.
const char* kDynamicVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
uniform vec2 u_depthRange;
uniform vec3 u_cameraPos;
out vec2 v_uv;
out vec4 v_color;
// The fog's distance per vertex, as for meshes: a particle is small beside its distance, and a
// trail is drawn in short pieces.
out float v_distance;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_distance = distance(a_position, u_cameraPos);
    gl_Position = u_viewProj * vec4(a_position, 1.0);
    gl_Position.z = gl_Position.z * u_depthRange.x + gl_Position.w * u_depthRange.y;
}
)";

// The disc is solid up to a uv length of 0.55 and gone at 1.0; at 0.775 half the alpha is left.
// The corners of a quad with uv from -1 to 1 have length 1.41 and are discarded.
const std::string kDynamicFragment = std::string(R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in float v_distance;
out vec4 fragColor;
)") + kFog + R"(
void main() {
    // A soft disc for particles; uv (0, 0) everywhere (trails) stays solid.
    float alpha = v_color.a * (1.0 - smoothstep(0.55, 1.0, length(v_uv)));
    if (alpha < 0.004) discard;
    fragColor = vec4(applyFog(v_color.rgb, v_distance), alpha);
}
)";

// Positions are in the units of u_screen with y upwards: on an 800 by 600 screen (0, 0) is the
// bottom left corner and (400, 300) the centre. Only the v coordinate is scaled.
const char* kOverlayVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
uniform float u_uvScale;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = vec2(a_uv.x, a_uv.y * u_uvScale);
    v_color = a_color;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Textured (glyphs, sprites) and plain (panels, a full-screen tint): a software rasteriser would
// sample the texture for every pixel of a plain panel too if one shader chose between them.
const char* kOverlayFragment = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 fragColor;
void main() {
    fragColor = texture(u_texture, v_uv) * v_color;
}
)";

// v_uv is declared but not read, so that this shader pairs with the same vertex body as the
// textured one.
const char* kOverlayPlainFragment = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = v_color;
}
)";

}  // namespace

const std::vector<ShaderPair>& Shaders() {
    // The pairs keep raw pointers into the strings above, which works because those are const and
    // live as long as the program. They are filled during static initialisation, so a first call
    // from another file's static initialiser could come too early.
    static const std::vector<ShaderPair> all = {
        {"mesh", kMeshVertex, kMeshFragment.c_str()},
        {"mesh_fog", kMeshFogVertex.c_str(), kMeshFogFragment.c_str()},
        {"mesh_fog_grain", kMeshGrainVertex.c_str(), kMeshGrainFragment.c_str()},
        {"dynamic", kDynamicVertex, kDynamicFragment.c_str()},
        {"overlay", kOverlayVertex, kOverlayFragment},
        {"overlay_plain", kOverlayVertex, kOverlayPlainFragment},
    };
    return all;
}

// The #version line has to come before the defines and everything else, so a body must not bring
// its own. The body must not be null.
std::string WithHeader(const char* body, bool es) {
    return std::string(es ? "#version 300 es\n" : "#version 330 core\n") + body;
}

}  // namespace engine::gl
