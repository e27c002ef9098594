/* Preloaded into a GL program under test (ours, the peer, glxgears) to count the frames it shows:
 * every SDL_GL_SwapWindow, glXSwapBuffers or eglSwapBuffers (SDL reaches its GL library's swap
 * without the dynamic linker, so SDL programs are counted at SDL's call; one frame counts once), and once a second a line "SECONDS FRAMES" (monotonic time,
 * frames so far) is appended to the file named by PD_SWAP_LOG. With PD_SWAP_SHOT=N:PATH the
 * frame shown at swap N is also written as a binary PPM, to see what the program was doing.
 * The same counter for every program, so their frame rates are measured alike. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef void (*SwapFn)(void*, unsigned long);
typedef void (*ReadFn)(int, int, int, int, unsigned, unsigned, void*);
typedef void (*ViewportQuery)(unsigned, int*);

static unsigned long frames;
static int inside;  /* a swap made from within another counted one */
static double lastReport = -1.0;

static double Now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

static void Report(double now) {
    const char* path = getenv("PD_SWAP_LOG");
    if (!path || !*path) return;
    FILE* f = fopen(path, "a");
    if (!f) return;
    fprintf(f, "%.6f %lu\n", now, frames);
    fclose(f);
}

static void Shot(void) {
    const char* spec = getenv("PD_SWAP_SHOT");
    if (!spec) return;
    char* colon = strchr(spec, ':');
    if (!colon || strtoul(spec, NULL, 10) != frames) return;
    ReadFn readPixels = (ReadFn)dlsym(RTLD_DEFAULT, "glReadPixels");
    ViewportQuery getIntegerv = (ViewportQuery)dlsym(RTLD_DEFAULT, "glGetIntegerv");
    if (!readPixels || !getIntegerv) return;
    int vp[4] = {0, 0, 0, 0};
    getIntegerv(0x0BA2 /* GL_VIEWPORT */, vp);
    if (vp[2] <= 0 || vp[3] <= 0 || vp[2] > 8192 || vp[3] > 8192) return;
    unsigned char* rgb = malloc((size_t)vp[2] * (size_t)vp[3] * 3);
    if (!rgb) return;
    readPixels(0, 0, vp[2], vp[3], 0x1907 /* GL_RGB */, 0x1401 /* GL_UNSIGNED_BYTE */, rgb);
    FILE* f = fopen(colon + 1, "wb");
    if (f) {
        fprintf(f, "P6\n%d %d\n255\n", vp[2], vp[3]);
        for (int y = vp[3] - 1; y >= 0; --y) fwrite(rgb + (size_t)y * (size_t)vp[2] * 3, 1, (size_t)vp[2] * 3, f);
        fclose(f);
    }
    free(rgb);
}

static void Counted(void) {
    const double now = Now();
    if (lastReport < 0.0 || now - lastReport >= 1.0) {
        Report(now);
        lastReport = now;
    }
}

void glXSwapBuffers(void* display, unsigned long drawable) {
    static SwapFn real;
    if (!real) real = (SwapFn)dlsym(RTLD_NEXT, "glXSwapBuffers");
    if (inside) {
        if (real) real(display, drawable);
        return;
    }
    ++frames;
    Shot();
    if (real) real(display, drawable);
    Counted();
}

typedef unsigned (*EglSwapFn)(void*, void*);

unsigned eglSwapBuffers(void* display, void* surface) {
    static EglSwapFn real;
    if (!real) real = (EglSwapFn)dlsym(RTLD_NEXT, "eglSwapBuffers");
    if (inside) return real ? real(display, surface) : 0u;
    ++frames;
    Shot();
    const unsigned ok = real ? real(display, surface) : 0u;
    Counted();
    return ok;
}


typedef void (*SdlSwapFn)(void*);

void SDL_GL_SwapWindow(void* window) {
    static SdlSwapFn real;
    if (!real) real = (SdlSwapFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    ++frames;
    Shot();
    inside = 1;
    if (real) real(window);
    inside = 0;
    Counted();
}
