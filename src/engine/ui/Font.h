#pragma once
// A TrueType font with a glyph atlas filled on demand. Glyphs are rasterised at the pixel size a
// text needs on screen (its size in canvas units times the canvas scale), so text stays crisp at
// every window size. The atlas holds a few rows at first and doubles its rows as glyphs fill them;
// it starts over (generation grows) when it is full, and at each scene's load, so that it holds one
// scene's glyphs and not every text a session has shown. Its pixels are not kept here: glyphs are only
// placed, and rasterised when a renderer uploads the rows they lie in (see Texture2D::makeRows).
//
// Content: "assets/fonts/NAME.ttf". The loader looks in the content folder first, then in the
// build's own content folder, where the build copies the fonts the game ships with. The file is
// mapped, not read (engine::MappedFile): drawing touches only a few of its outlines.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList2D.h"

namespace engine {

class MappedFile;

class Font : public Asset {
public:
    static constexpr const char* kDefaultPath = "assets/fonts/DejaVuSans.ttf";
    static std::shared_ptr<Font> Load(const std::string& path);
    static std::shared_ptr<Font> FromBytes(std::string bytes, const std::string& path);
    // The default UI font (loaded once; null with an error line if it cannot be found).
    static std::shared_ptr<Font> Default();

    Font();
    ~Font() override;

    // Metrics in the units of size (the em size): ascent above and descent below the baseline.
    float Ascent(float size) const;
    float Descent(float size) const;  // negative
    float LineHeight(float size) const;
    int GlyphIndex(char32_t codepoint) const;  // 0 (the missing-glyph box) when the font lacks it
    float Advance(int glyph, float size) const;
    float Kerning(int glyph, int next, float size) const;

    struct Glyph {
        vec2 uvMin{0.0f}, uvMax{0.0f};  // uvMin is the top-left of the bitmap in the atlas
        vec2 boxMin{0.0f}, boxMax{0.0f};  // relative to the pen on the baseline, y up, in pixels
        bool empty = true;
    };
    // The glyph rasterised at pixelSize (clamped to 4 … 256).
    const Glyph& RasterGlyph(int glyph, int pixelSize);

    // Starts every live font's atlas over (a scene's load): texts ask again for what they show, so
    // the atlas is back to the rows one scene needs. A font with nothing placed is left alone.
    static void StartAllAtlasesOver();

    const Texture2D& atlas() const { return _atlas; }
    std::uint64_t generation() const { return _generation; }

private:
    static std::shared_ptr<Font> FromFile(MappedFile file, const std::string& path);
    struct Impl;
    std::unique_ptr<Impl> _impl;
    Texture2D _atlas;
    std::uint64_t _generation = 1;
    std::unordered_map<std::uint64_t, Glyph> _glyphs;
    // Where each glyph of the atlas lies, in the order placed.
    struct PlacedGlyph {
        int glyph, pixelSize, x, y, w, h;
    };
    std::vector<PlacedGlyph> _placed;
    // The lowest free row of each run of columns, left to right, covering the atlas's width: a
    // glyph goes where its bottom ends highest, so glyphs of mixed heights leave few holes.
    struct SkylineSpan {
        int x, y, width;
    };
    std::vector<SkylineSpan> _skyline;
    void ResetAtlas();
    // Where a cell of w x h texels fits with its bottom highest (ties: leftmost), or false.
    bool FindPlace(int w, int h, int& x, int& y) const;
    void Occupy(int x, int y, int w, int h);
    // The atlas's rows [firstRow, firstRow + rowCount), kAtlasSize bytes each, rasterised again.
    void MakeAtlasRows(int firstRow, int rowCount, std::uint8_t* out) const;
};

}  // namespace engine
