/*
 * Opens an offscreen GL context, installs a GL renderer in the shared render system for the
 * lifetime of one Offscreen object, and lets a test compare drawn pixels with expected colours. A
 * test creates the object, checks it with PD_REQUIRE_GL, draws, calls Read to copy the frame, and
 * then samples it with At and Near.
 */
#pragma once
// An offscreen GL context for the visual tests; tests skip, saying why, when no driver opens.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/offscreen/OffscreenBackend.h"
#include "engine/render/gl/GlRenderer.h"
#include "RenderTestSupport.h"

namespace rendertest {

struct Offscreen {
    std::unique_ptr<OffscreenBackend> backend = std::make_unique<OffscreenBackend>();
    bool ok = false;
    int width, height;
    explicit Offscreen(int w_, int h_) : width(w_), height(h_) {
        PlatformConfig c;
        c.width = w_;
        c.height = h_;
        ok = backend->Init(c);
        if (!ok) return;
        // The renderer is initialised only after the backend, since GL calls need a context. If
        // its Init fails, it is destroyed here and never installed.
        auto gl = std::make_unique<GlRenderer>();
        ok = gl->Init();
        if (ok) RenderSystem::Get().SetBackend(std::move(gl));
    }
    ~Offscreen() {
        // The renderer is detached while its context still exists; shutting the backend down first
        // would reverse that order.
        RenderSystem::Get().SetBackend(nullptr);
        backend->Shutdown();
    }
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    void Read() { ASSERT_TRUE(backend->ReadFrame(pixels, w, h)); }
    // Pixel at screen coordinates with the origin at the bottom left, as the engine's screen points.
    vec3 At(float x, float y) const {
        // Rows are stored top first, so y is flipped: in a frame 100 high, y = 0 reads row 99.
        // Points outside are clamped to the border. Read must have filled the buffer before.
        const int px = std::clamp(int(x), 0, w - 1), py = std::clamp(h - 1 - int(y), 0, h - 1);
        const unsigned char* p = &pixels[(std::size_t(py) * std::size_t(w) + std::size_t(px)) * 4];
        return vec3(p[0], p[1], p[2]) / 255.0f;
    }
};

// GTEST_SKIP returns from the enclosing function, so this belongs in the test body itself, not in
// a helper.
#define PD_REQUIRE_GL(off)                                                                                    \
    if (!(off).ok) GTEST_SKIP() << "No GL driver could be opened offscreen: " << (off).backend->error()

// Compares channel by channel; the default tolerance is about 10 steps of 255.
inline ::testing::AssertionResult Near(vec3 got, vec3 want, float tol = 0.04f) {
    const vec3 off = math::Abs(got - want);
    if (off.x <= tol && off.y <= tol && off.z <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << got.x << ", " << got.y << ", " << got.z << "), expected ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

}  // namespace rendertest
