// The fixture scene (tests/fixtures/render): ground, a red box at (0, 1, 0), a sky camera clearing
// to blue and the main camera drawing over it with fog, rendered without a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <stb_image.h>

#include "GlTestSupport.h"
#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/ui/Font.h"

using namespace engine;
using namespace rendertest;

namespace {

const vec3 kRed(1, 0, 0), kSky(0.1f, 0.3f, 0.9f), kFog(0.9f, 0.6f, 0.2f);

void LoadFixture(const Offscreen& off) {
    FreshWorld();
    Screen::SetSize(off.width, off.height);
    Assets::SetContentRoot(PD_FIXTURES "/render");
    LayerMask::LoadFromContent();
    SceneBuild::RegisterTemplateLoader();
    SceneManager::Get().Reset();
    SceneManager::Get().LoadSceneList();
    World::Get().AddSystem(&SceneManager::Get());
    SceneManager::Get().LoadSceneNow("RenderFixture");
}

}  // namespace

TEST(Visual, FixtureShowsBoxFogAndSkyAndTheMaskHidesALayer) {
    Offscreen off(180, 320);
    PD_REQUIRE_GL(off);
    LoadFixture(off);
    Frame();
    off.Read();
    // Kept for people to look at (CI artifacts): the frame as drawn, and with the box's layer masked.
    off.backend->SaveScreenshot(::testing::TempDir() + "pd_render_fixture.png");
    Camera* main = Camera::main();
    ASSERT_NE(main, nullptr);
    const vec3 box = main->WorldToScreenPoint({0, 1, 0});
    EXPECT_TRUE(Near(off.At(box.x, box.y), kRed)) << "at the box's projected centre";
    const vec3 far = main->WorldToScreenPoint({0, 0, 70});  // ground well past the fog's end (50)
    EXPECT_TRUE(Near(off.At(far.x, far.y), kFog)) << "far ground";
    EXPECT_TRUE(Near(off.At(90, 315), kSky)) << "where only the sky camera drew";
    const vec3 near = main->WorldToScreenPoint({6, 0, 2});  // unfogged ground
    EXPECT_TRUE(Near(off.At(near.x, near.y), vec3(0.4f, 0.8f, 0.4f))) << "near ground";

    main->cullingMask &= ~LayerMask::GetMask({"Obstacles"});
    Frame();
    off.Read();
    off.backend->SaveScreenshot(::testing::TempDir() + "pd_render_fixture_masked.png");
    EXPECT_FALSE(Near(off.At(box.x, box.y), kRed, 0.3f)) << "the box's layer left the mask";
    EXPECT_TRUE(Near(off.At(box.x, box.y), vec3(0.4f, 0.8f, 0.4f), 0.1f)) << "ground behind the box shows";
    EXPECT_EQ(RenderSystem::Get().drawCalls(), 1);  // the ground alone
    World::Get().Clear();
}

// A dome closing round the main camera at full alpha (a backdrop faded in) is all that shows
// behind what lies inside it: the sky camera's picture and the world beyond the dome are not drawn
// at all, where before they were drawn and then hidden. Half faded, both show through it again.
TEST(Visual, AnOpaqueDomeAroundTheCameraHidesTheSkyCamerasPictureAndTheWorldBeyond) {
    Offscreen off(180, 320);
    PD_REQUIRE_GL(off);
    LoadFixture(off);
    Camera* main = Camera::main();
    ASSERT_NE(main, nullptr);
    Camera* sky = nullptr;
    for (Camera* c : Camera::allCameras())
        if (c != main) sky = c;
    ASSERT_NE(sky, nullptr);
    const int skyLayer = LayerMask::NameToLayer("Sky");
    // Without the ground, the draws count exactly what each camera leaves out.
    main->cullingMask &= ~(1 << skyLayer) & ~LayerMask::GetMask({"Ground"});
    sky->cullingMask = 1 << skyLayer;
    MeshRenderer* mountain = MakeBox({0, 3, 30}, "Mountain", skyLayer);
    mountain->transform()->SetLocalScale(vec3(8.0f));
    MeshRenderer* beyond = MakeBox({-4, 3, 28}, "Beyond");  // 40 units from the camera
    beyond->materials = {MaterialOf({{"color", {0, 1, 0}}, {"lit", false}, {"fog", false}}, "test/green.json")};
    GameObject* dome = GameObject::Create("Dome");
    dome->transform()->SetPosition(main->transform()->position());
    auto* domeRenderer = dome->AddComponent<MeshRenderer>();
    domeRenderer->mesh = MeshOf({{"primitive", "sphere"}, {"radius", 30}, {"segments", 20}, {"rings", 12}, {"inverted", true}}, "test/dome.json");
    const vec3 kDome(0.6f, 0.1f, 0.7f);
    domeRenderer->materials = {MaterialOf({{"color", {0.6, 0.1, 0.7}}, {"transparent", true}, {"lit", false}, {"fog", false}}, "test/dome-colour.json")};
    const vec3 box = main->WorldToScreenPoint({0, 1, 0}), far = main->WorldToScreenPoint({-4, 3, 28});
    const vec3 hill = sky->WorldToScreenPoint({0, 3, 30});

    dome->SetActive(false);
    Frame();
    off.Read();
    ASSERT_EQ(RenderSystem::Get().drawCalls(), 3);  // the mountain, the red box and the box beyond
    ASSERT_FALSE(Near(off.At(hill.x, hill.y), kSky, 0.1f)) << "the sky camera draws its mountain";
    ASSERT_TRUE(Near(off.At(far.x, far.y), vec3(0, 1, 0))) << "the box beyond shows";

    dome->SetActive(true);
    Frame();
    off.Read();
    off.backend->SaveScreenshot(::testing::TempDir() + "pd_render_dome.png");
    EXPECT_TRUE(Near(off.At(box.x, box.y), kRed)) << "the box inside the dome";
    for (const vec3& p : {far, hill, vec3(0, 319, 0), vec3(179, 319, 0), vec3(90, 250, 0)})
        EXPECT_TRUE(Near(off.At(p.x, p.y), kDome)) << "at " << p.x << ", " << p.y;
    EXPECT_EQ(RenderSystem::Get().drawCalls(), 2) << "the dome and the box inside it";

    domeRenderer->material()->color = Color(0.6f, 0.1f, 0.7f, 0.5f);
    Frame();
    off.Read();
    EXPECT_EQ(RenderSystem::Get().drawCalls(), 4);
    EXPECT_TRUE(Near(off.At(far.x, far.y), (kDome + vec3(0, 1, 0)) * 0.5f, 0.06f)) << "half faded over the box beyond";
    World::Get().Clear();
}

TEST(Visual, OverlayDrawsOverEveryCameraAndReuploadsChangedTextures) {
    Offscreen off(64, 64);
    PD_REQUIRE_GL(off);
    LoadFixture(off);
    // Two texels side by side, rows top first as the interface keeps them: red | green.
    Texture2D tex;
    tex.width = 2;
    tex.height = 1;
    tex.linearFilter = false;
    tex.pixels = {255, 0, 0, 255, 0, 255, 0, 255};
    auto draw = [&] {
        const vec2 corners[4] = {{0, 0}, {32, 0}, {32, 16}, {0, 16}};
        const vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        DrawList2D::Overlay().AddQuad(corners, uvs, vec4(1), &tex);
        const vec2 plain[4] = {{40, 40}, {60, 40}, {60, 60}, {40, 60}};
        DrawList2D::Overlay().AddQuad(plain, uvs, vec4(1, 1, 1, 0.5f), nullptr);  // half-transparent white
        Frame();
        off.Read();
    };
    draw();
    EXPECT_TRUE(Near(off.At(8, 8), kRed));
    EXPECT_TRUE(Near(off.At(24, 8), vec3(0, 1, 0)));
    EXPECT_TRUE(Near(off.At(50, 50), (kSky + vec3(1)) * 0.5f, 0.05f)) << "blended over the sky";
    EXPECT_TRUE(DrawList2D::Overlay().commands.empty());
    tex.pixels = {0, 0, 255, 255, 255, 255, 0, 255};
    ++tex.version;
    draw();
    EXPECT_TRUE(Near(off.At(8, 8), vec3(0, 0, 1))) << "the changed texture was uploaded again";
    EXPECT_TRUE(Near(off.At(24, 8), vec3(1, 1, 0)));
    World::Get().Clear();
}

TEST(Visual, CoverageTexturesDrawAsTheQuadsColourWithThatAlpha) {
    Offscreen off(64, 64);
    PD_REQUIRE_GL(off);
    LoadFixture(off);
    Frame();
    off.Read();
    const vec3 behind = off.At(24, 8);
    // One byte a texel (glyphs, drawn shapes): full | none, tinted by the quad's colour.
    Texture2D tex;
    tex.width = 2;
    tex.height = 1;
    tex.linearFilter = false;
    tex.format = Texture2D::Format::Coverage8;
    tex.pixels = {255, 0};
    const vec2 corners[4] = {{0, 0}, {32, 0}, {32, 16}, {0, 16}};
    const vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    DrawList2D::Overlay().AddQuad(corners, uvs, vec4(0, 1, 0, 1), &tex);
    const vec2 half[4] = {{40, 40}, {60, 40}, {60, 60}, {40, 60}};
    Texture2D halfCovered = tex;
    halfCovered.gpuHandle = 0;
    halfCovered.pixels = {128, 128};
    DrawList2D::Overlay().AddQuad(half, uvs, vec4(0, 0, 1, 1), &halfCovered);
    Frame();
    off.Read();
    EXPECT_TRUE(Near(off.At(8, 8), vec3(0, 1, 0))) << "covered: the quad's colour";
    EXPECT_TRUE(Near(off.At(24, 8), behind)) << "uncovered: what lies behind";
    EXPECT_TRUE(Near(off.At(50, 50), (kSky + vec3(0, 0, 1)) * 0.5f, 0.05f)) << "half covered: blended half";
    World::Get().Clear();
}

TEST(Visual, GlyphsPlacedAfterTheAtlasIsUploadedShowAndMatchAWholeUpload) {
    Offscreen off(320, 96);
    PD_REQUIRE_GL(off);
    LoadFixture(off);
    using Placed = std::vector<std::pair<char32_t, int>>;
    const auto place = [](Font& font, const Placed& glyphs) {
        for (const auto& [c, px] : glyphs) font.RasterGlyph(font.GlyphIndex(c), px);
    };
    // The glyphs side by side at one texel a pixel, in magenta over the scene: the frame read back.
    const auto draw = [&](Font& font, const Placed& glyphs) {
        float pen = 4;
        for (const auto& [c, px] : glyphs) {
            const Font::Glyph& g = font.RasterGlyph(font.GlyphIndex(c), px);
            const vec2 o(pen, 20), lo = o + g.boxMin, hi = o + g.boxMax;
            const vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
            const vec2 uvs[4] = {{g.uvMin.x, g.uvMax.y}, g.uvMax, {g.uvMax.x, g.uvMin.y}, g.uvMin};
            DrawList2D::Overlay().AddQuad(corners, uvs, vec4(1, 0, 1, 1), &font.atlas());
            pen += g.boxMax.x - g.boxMin.x + 6;
        }
        Frame();
        off.Read();
        return off.pixels;
    };
    const auto magenta = [&](float x0, float x1) {
        int n = 0;
        for (float y = 0; y < 96; ++y)
            for (float x = x0; x < x1; ++x) n += Near(off.At(x, y), vec3(1, 0, 1), 0.1f);
        return n;
    };
    // Tall 'A' first; the later ones are shorter, so their rows cut through it.
    const Placed first{{U'A', 60}}, all{{U'A', 60}, {U'x', 40}, {U'o', 40}, {U'g', 24}};
    auto font = Font::Load(Font::kDefaultPath);
    draw(*font, first);
    const int rows = font->atlas().height;
    const std::vector<unsigned char> one = draw(*font, first);
    const int beside = magenta(60, 320);
    const std::vector<unsigned char> added = draw(*font, all);
    ASSERT_EQ(font->atlas().height, rows) << "the glyphs added fit in the rows uploaded";
    EXPECT_GT(magenta(60, 320), beside + 200) << "the glyphs placed after the upload show";
    EXPECT_NE(added, one);

    // The same glyphs in a font uploaded once, whole: the same texels, so the same frame.
    auto fresh = Font::Load(Font::kDefaultPath);
    place(*fresh, all);
    EXPECT_EQ(draw(*fresh, all), added) << "rows uploaded as glyphs came differ from the whole atlas";

    // Grown after the upload: the taller atlas goes up whole, its first rows rasterised again.
    for (char32_t c = U'B'; c <= U'Z' && font->atlas().height == rows; ++c) font->RasterGlyph(font->GlyphIndex(c), 200);
    ASSERT_GT(font->atlas().height, rows);
    EXPECT_EQ(draw(*font, all), added) << "the grown atlas lost or moved what it held";
    EXPECT_TRUE(font->atlas().pixels.empty()) << "no copy of the atlas outside the driver";
    World::Get().Clear();
}

TEST(Visual, ASceneIsPreparedAtItsLoadWithoutAPixelDrawnAndEachStateOnce) {
    Offscreen off(64, 64);
    PD_REQUIRE_GL(off);
    LoadFixture(off);
    auto* renderer = static_cast<GlRenderer*>(RenderSystem::Get().backend());
    const std::size_t atLoad = renderer->preparedStates();
    EXPECT_GT(atLoad, 0u) << "the fixture's materials, before its first frame";
    EXPECT_GT(renderer->meshBuffers(), 0u) << "the fixture's meshes, before its first frame";

    auto& g = gl::api();
    g.ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    g.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const auto additive = MaterialOf(json{{"lit", false}, {"transparent", true}, {"blend", "Additive"}}, "test/additive.json");
    const auto twoSided = MaterialOf(json{{"doubleSided", true}}, "test/twosided.json");
    const auto alpha = MaterialOf(json{{"transparent", true}, {"fog", false}}, "test/alpha.json");
    Mesh mesh;
    mesh.vertices.assign(3, MeshVertex{vec3(0.0f), vec3(0, 1, 0), vec4(1.0f)});
    // An interface over the whole screen, a picture and a plain panel: neither may show.
    Texture2D picture;
    picture.width = picture.height = 2;
    picture.pixels.assign(picture.byteCount(), 255);
    DrawList2D overlay;
    const vec2 corners[4] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    const vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    overlay.AddQuad(corners, uvs, vec4(1), &picture);
    overlay.AddQuad(corners, uvs, vec4(1, 0, 0, 1), nullptr);
    ScenePreparation scene;
    scene.meshMaterials = {additive.get(), twoSided.get(), alpha.get()};
    scene.dynamicMaterials = {&RenderQueue::DefaultParticleMaterial(), additive.get()};
    scene.meshes = {&mesh};
    scene.overlay = &overlay;
    const std::size_t meshesBefore = renderer->meshBuffers();
    renderer->Prepare(scene);
    const std::size_t prepared = renderer->preparedStates();
    EXPECT_GT(prepared, atLoad);
    EXPECT_EQ(renderer->meshBuffers(), meshesBefore + 1) << "the mesh's buffer is made";
    EXPECT_NE(picture.gpuHandle, 0u);
    EXPECT_EQ(picture.gpuVersion, picture.version) << "the interface's picture is uploaded";
    EXPECT_EQ(overlay.vertices[0].position, corners[0]) << "the scene's own list is left as it was";
    renderer->Prepare(scene);
    EXPECT_EQ(renderer->preparedStates(), prepared) << "a state drawn in once is not drawn in again";
    EXPECT_EQ(renderer->meshBuffers(), meshesBefore + 1);
    off.Read();
    for (float y : {1.0f, 32.0f, 63.0f})
        for (float x : {1.0f, 32.0f, 63.0f}) EXPECT_TRUE(Near(off.At(x, y), vec3(0.25f, 0.5f, 0.75f), 0.01f)) << x << ", " << y;

    Frame();  // the fixture still draws as it does unprepared
    off.Read();
    const vec3 box = Camera::main()->WorldToScreenPoint({0, 1, 0});
    EXPECT_TRUE(Near(off.At(box.x, box.y), kRed));
    World::Get().Clear();
}

TEST(Visual, ScreenshotOptionWritesThePngOfThatFrame) {
    {
        Offscreen probe(8, 8);
        PD_REQUIRE_GL(probe);
    }
    const std::string dir = ::testing::TempDir() + "pd_render_shot";
    std::filesystem::remove_all(dir);
    const std::string png = dir + "/frame3.png";
    auto parsed = app::ParseCommandLine({"--headless", "--content", PD_FIXTURES "/render", "--frames", "4", "--size", "90x160",
                                         "--data-dir", dir + "/data", "--screenshot", "3:" + png});
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    ASSERT_EQ(app::RunApp(parsed.options), 0);
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << "no PNG at " << png;
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 160);
    // The top row is sky: rows in the file run top to bottom.
    const vec3 top(data[0] / 255.0f, data[1] / 255.0f, data[2] / 255.0f);
    EXPECT_TRUE(Near(top, kSky));
    const unsigned char* bottom = data + (std::size_t(h - 1) * std::size_t(w)) * 4;
    EXPECT_TRUE(Near(vec3(bottom[0], bottom[1], bottom[2]) / 255.0f, vec3(0.4f, 0.8f, 0.4f)));
    stbi_image_free(data);
}

TEST(Shaders, BuildOnTheDriverAsGlsl330AndAsGlslEs300) {
    Offscreen off(8, 8);
    PD_REQUIRE_GL(off);
    // The renderer's set-up lets the driver drop its shader compiler; programs built after it
    // must build all the same.
    GlRenderer renderer;
    ASSERT_TRUE(renderer.Init());
    // A desktop context with ES 3 compatibility takes "#version 300 es" too.
    for (bool es : {false, true})
        for (const auto& s : gl::Shaders()) {
            std::string error;
            const unsigned p = GlRenderer::BuildProgram(s.vertex, s.fragment, es, &error);
            EXPECT_NE(p, 0u) << s.name << (es ? " (ES)" : "") << ": " << error;
            if (p) gl::api().DeleteProgram(p);
        }
}

TEST(Shaders, ValidateWithTheReferenceCompiler) {
#ifndef PD_GLSLANG
    GTEST_SKIP() << "glslangValidator was not found when building";
#else
    const std::string dir = ::testing::TempDir() + "pd_shaders";
    std::filesystem::create_directories(dir);
    for (bool es : {false, true})
        for (const auto& s : gl::Shaders())
            for (int stage = 0; stage < 2; ++stage) {
                const std::string file = dir + "/" + s.name + (es ? "_es" : "_core") + (stage ? ".frag" : ".vert");
                FILE* f = std::fopen(file.c_str(), "w");
                ASSERT_NE(f, nullptr);
                const std::string src = gl::WithHeader(stage ? s.fragment : s.vertex, es);
                std::fwrite(src.data(), 1, src.size(), f);
                std::fclose(f);
                const std::string cmd = std::string(PD_GLSLANG) + " " + file + " > " + file + ".log 2>&1";
                EXPECT_EQ(std::system(cmd.c_str()), 0) << file << ": see " << file << ".log";
            }
#endif
}
