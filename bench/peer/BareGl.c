/* The GL floor of a program like ours, beside glxgears (which uses no GLSL at all): an SDL2 window
 * with a GL 3.3 core context (double-buffered, 24-bit depth, as the game asks for) and one small
 * GLSL program shading a full-window triangle with a texture and a uniform, drawn and swapped as
 * fast as it can. What any such program makes the driver keep (its GLSL compiler, a shader
 * variant, the window's buffers) is what its resident memory shows.
 *   BareGl WIDTH HEIGHT */
#include <SDL2/SDL.h>
#include <GL/glcorearb.h>
#include <stdio.h>
#include <stdlib.h>

#define GL_FN(type, name) static type name;
#define GL_LIST(X) X(PFNGLCREATESHADERPROC, glCreateShader) X(PFNGLSHADERSOURCEPROC, glShaderSource) \
    X(PFNGLCOMPILESHADERPROC, glCompileShader) X(PFNGLCREATEPROGRAMPROC, glCreateProgram)            \
    X(PFNGLATTACHSHADERPROC, glAttachShader) X(PFNGLLINKPROGRAMPROC, glLinkProgram)                  \
    X(PFNGLUSEPROGRAMPROC, glUseProgram) X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)              \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray) X(PFNGLDRAWARRAYSPROC, glDrawArrays)              \
    X(PFNGLCLEARPROC, glClear) X(PFNGLCLEARCOLORPROC, glClearColor) X(PFNGLVIEWPORTPROC, glViewport) \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation) X(PFNGLUNIFORM1FPROC, glUniform1f)          \
    X(PFNGLGENTEXTURESPROC, glGenTextures) X(PFNGLBINDTEXTUREPROC, glBindTexture)                    \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D) X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                  \
    X(PFNGLENABLEPROC, glEnable)
GL_LIST(GL_FN)

static const char* vs = "#version 330 core\n"
    "out vec2 uv;\n"
    "void main() { vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2); uv = p; gl_Position = vec4(p * 2.0 - 1.0, 0.5, 1.0); }\n";
static const char* fs = "#version 330 core\n"
    "in vec2 uv; uniform float t; uniform sampler2D tex; out vec4 colour;\n"
    "void main() { vec3 c = texture(tex, uv * 4.0).rgb * (0.5 + 0.5 * sin(t + uv.x * 6.0));\n"
    "  colour = vec4(mix(c, vec3(0.8, 0.9, 1.0), clamp(uv.y, 0.0, 1.0)), 1.0); }\n";

static GLuint compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, NULL);
    glCompileShader(s);
    return s;
}

int main(int argc, char** argv) {
    int w = argc > 2 ? atoi(argv[1]) : 540, h = argc > 2 ? atoi(argv[2]) : 960;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) { fprintf(stderr, "%s\n", SDL_GetError()); return 1; }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* win = SDL_CreateWindow("BareGl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_OPENGL);
    if (!win || !SDL_GL_CreateContext(win)) { fprintf(stderr, "%s\n", SDL_GetError()); return 1; }
    SDL_GL_SetSwapInterval(0);
#define GL_LOAD(type, name) name = (type)SDL_GL_GetProcAddress(#name);
    GL_LIST(GL_LOAD)
    GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(p);
    glUseProgram(p);
    GLuint vao, tex;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    static unsigned char pixels[64 * 64 * 4];
    for (int i = 0; i < 64 * 64 * 4; ++i) pixels[i] = (unsigned char)(i * 37);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glEnable(GL_DEPTH_TEST);
    GLint t = glGetUniformLocation(p, "t");
    for (unsigned frame = 0;; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return 0;
        glViewport(0, 0, w, h);
        glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUniform1f(t, (float)frame * 0.016f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        SDL_GL_SwapWindow(win);
    }
}
