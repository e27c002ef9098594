#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/MappedFile.h"

namespace engine {

namespace {
constexpr int kAtlasSize = 1024;
// The rows the atlas holds at first; it doubles as glyphs fill them, up to kAtlasSize. The few
// sizes a small window's texts need fit in the first rows, so they cost an eighth of the full atlas,
// here and in the driver.
constexpr int kAtlasFirstHeight = 128;
constexpr int kPadding = 1;

const bool fontLoaderRegistered = [] {
    Assets::RegisterLoader<Font>([](const std::string& path) { return Font::Load(path); });
    return true;
}();

// Whether the font's table directory, and every table it names, lie inside the file: the
// rasteriser trusts them, and a cut-off file must be refused, not read past its end.
bool TablesInside(const unsigned char* data, std::size_t size, int offset) {
    auto be = [&](std::size_t at, int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | data[at + std::size_t(i)];
        return v;
    };
    const auto start = std::size_t(offset);
    if (offset < 0 || start + 12 > size) return false;
    const std::size_t tables = be(start + 4, 2);
    if (start + 12 + 16 * tables > size) return false;
    for (std::size_t t = 0; t < tables; ++t) {
        const std::size_t entry = start + 12 + 16 * t;
        if (be(entry + 8, 4) + be(entry + 12, 4) > size) return false;
    }
    return true;
}
}  // namespace

struct Font::Impl {
    MappedFile bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    float EmScale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }
};

Font::Font() : _impl(std::make_unique<Impl>()) { ResetAtlas(); }
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::optional<MappedFile> file;
    if (Assets::Exists(path)) file = MappedFile::Open(Assets::FullPath(path));
#ifdef PD_UI_BUILD_CONTENT_DIR
    if (!file) file = MappedFile::Open(std::string(PD_UI_BUILD_CONTENT_DIR) + "/" + path);
#endif
    if (!file) throw ContentError("content/" + path + ": font file not found (looked in the content folder and the build's content folder)");
    return FromFile(std::move(*file), path);
}

std::shared_ptr<Font> Font::FromBytes(std::string bytes, const std::string& path) { return FromFile(MappedFile(std::move(bytes)), path); }

std::shared_ptr<Font> Font::FromFile(MappedFile file, const std::string& path) {
    auto font = std::make_shared<Font>();
    font->path = path;
    font->_atlas.path = path + "#atlas";
    Impl& impl = *font->_impl;
    impl.bytes = std::move(file);
    const unsigned char* data = impl.bytes.data();
    const int offset = impl.bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
    if (!TablesInside(data, impl.bytes.size(), offset) || !stbtt_InitFont(&impl.info, data, offset))
        throw ContentError("content/" + path + ": not a TrueType font");
    stbtt_GetFontVMetrics(&impl.info, &impl.ascent, &impl.descent, &impl.lineGap);
    return font;
}

std::shared_ptr<Font> Font::Default() {
    try {
        return Assets::Load<Font>(kDefaultPath);
    } catch (const ContentError& e) {
        static bool warned = false;
        if (!warned) Log::Error(std::string("No UI font: ") + e.what());
        warned = true;
        return nullptr;
    }
}

float Font::Ascent(float size) const { return float(_impl->ascent) * _impl->EmScale(size); }
float Font::Descent(float size) const { return float(_impl->descent) * _impl->EmScale(size); }
float Font::LineHeight(float size) const {
    return float(_impl->ascent - _impl->descent + _impl->lineGap) * _impl->EmScale(size);
}
int Font::GlyphIndex(char32_t cp) const { return stbtt_FindGlyphIndex(&_impl->info, int(cp)); }
float Font::Advance(int glyph, float size) const {
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&_impl->info, glyph, &advance, &lsb);
    return float(advance) * _impl->EmScale(size);
}
float Font::Kerning(int glyph, int next, float size) const {
    return float(stbtt_GetGlyphKernAdvance(&_impl->info, glyph, next)) * _impl->EmScale(size);
}

void Font::ResetAtlas() {
    _atlas.width = kAtlasSize;
    _atlas.height = kAtlasFirstHeight;
    _atlas.uvHeight = kAtlasSize;
    // Coverage only: drawn as white with that alpha, so the text colour tints it.
    _atlas.format = Texture2D::Format::Coverage8;
    _atlas.pixels.assign(std::size_t(kAtlasSize) * kAtlasFirstHeight, 0);
    ++_atlas.version;
    ++_generation;
    _glyphs.clear();
    _shelfX = _shelfY = _shelfHeight = 0;
}

const Font::Glyph& Font::RasterGlyph(int glyph, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 4, 256);
    const std::uint64_t key = (std::uint64_t(std::uint32_t(glyph)) << 16) | std::uint64_t(pixelSize);
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;

    const float scale = _impl->EmScale(float(pixelSize));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&_impl->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    Glyph g;
    if (w <= 0 || h <= 0 || w + kPadding > kAtlasSize || h + kPadding > kAtlasSize) return _glyphs[key] = g;

    if (_shelfX + w + kPadding > kAtlasSize) {
        _shelfY += _shelfHeight + kPadding;
        _shelfX = 0;
        _shelfHeight = 0;
    }
    if (_shelfY + h + kPadding > kAtlasSize) {
        // Full: start over; texts ask again for what they show next frame.
        ResetAtlas();
    }
    // Texture coordinates are for the whole height, so the glyphs placed already stay valid.
    int rows = _atlas.height;
    while (_shelfY + h + kPadding > rows) rows *= 2;
    if (rows != _atlas.height) {
        _atlas.height = rows;
        _atlas.pixels.resize(std::size_t(kAtlasSize) * std::size_t(rows), 0);
    }
    std::vector<unsigned char> bitmap(std::size_t(w) * std::size_t(h));
    stbtt_MakeGlyphBitmap(&_impl->info, bitmap.data(), w, h, w, scale, scale, glyph);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            _atlas.pixels[std::size_t(_shelfY + y) * kAtlasSize + std::size_t(_shelfX + x)] = bitmap[std::size_t(y) * w + x];
    ++_atlas.version;
    g.empty = false;
    g.uvMin = vec2(float(_shelfX) / kAtlasSize, float(_shelfY) / kAtlasSize);
    g.uvMax = vec2(float(_shelfX + w) / kAtlasSize, float(_shelfY + h) / kAtlasSize);
    g.boxMin = vec2(float(x0), float(-y1));
    g.boxMax = vec2(float(x1), float(-y0));
    _shelfX += w + kPadding;
    _shelfHeight = std::max(_shelfHeight, h);
    return _glyphs[key] = g;
}

}  // namespace engine
