#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/MappedFile.h"

namespace engine {

namespace {
constexpr int kAtlasSize = 1024;
// The rows the atlas holds at first; it doubles as glyphs fill them, up to kAtlasSize. The few
// sizes a small window's texts need fit in the first rows, so they cost the driver an eighth of the
// full atlas.
constexpr int kAtlasFirstHeight = 128;
// Clear texels around every glyph, to its neighbours and to the atlas's edges: linear filtering
// at a glyph's border reads one texel beyond it, which must be empty (an edge would clamp to the
// glyph itself).
constexpr int kPadding = 1;

const bool fontLoaderRegistered = [] {
    Assets::RegisterLoader<Font>([](const std::string& path) { return Font::Load(path); });
    return true;
}();

// The fonts alive, for starting their atlases over at a scene's load. Fonts are loaded on the
// main thread, but a lock costs nothing at these few calls. Never destroyed: a font kept in a
// static may go after this list would have.
std::mutex& LiveFontsLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::vector<Font*>& LiveFonts() {
    static auto* fonts = new std::vector<Font*>;
    return *fonts;
}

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

Font::Font() : _impl(std::make_unique<Impl>()) {
    ResetAtlas();
    std::lock_guard<std::mutex> hold(LiveFontsLock());
    LiveFonts().push_back(this);
}

Font::~Font() {
    std::lock_guard<std::mutex> hold(LiveFontsLock());
    auto& fonts = LiveFonts();
    fonts.erase(std::remove(fonts.begin(), fonts.end(), this), fonts.end());
}

void Font::StartAllAtlasesOver() {
    std::lock_guard<std::mutex> hold(LiveFontsLock());
    for (Font* f : LiveFonts())
        if (!f->_placed.empty() || f->_atlas.height != kAtlasFirstHeight) f->ResetAtlas();
}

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
    // No copy of the atlas is kept here: the renderer asks for the rows it uploads, and they are
    // rasterised again from the glyphs placed in them (the driver holds the only whole copy).
    if (!_atlas.makeRows)
        _atlas.makeRows = [this](int firstRow, int rowCount, std::uint8_t* out) { MakeAtlasRows(firstRow, rowCount, out); };
    // The rows left over from the glyphs before must not stay in a renderer's copy: upload whole.
    _atlas.changedSince = 0;
    _atlas.changedFirst = _atlas.changedEnd = 0;
    ++_atlas.version;
    ++_generation;
    _glyphs.clear();
    _placed.clear();
    // Each glyph's cell is its bitmap and kPadding texels to its right and below; the column and
    // row before the first cells are the left and top margins.
    _skyline.assign(1, SkylineSpan{kPadding, kPadding, kAtlasSize - kPadding});
}

bool Font::FindPlace(int w, int h, int& bestX, int& bestY) const {
    int bestBottom = kAtlasSize + 1;
    for (std::size_t i = 0; i < _skyline.size(); ++i) {
        const int x = _skyline[i].x;
        if (x + w > kAtlasSize) break;
        // The cell rests on the highest span it covers.
        int y = 0;
        for (std::size_t j = i; j < _skyline.size() && _skyline[j].x < x + w; ++j) y = std::max(y, _skyline[j].y);
        if (y + h > kAtlasSize || y + h >= bestBottom) continue;
        bestBottom = y + h;
        bestX = x;
        bestY = y;
    }
    return bestBottom <= kAtlasSize;
}

void Font::Occupy(int x, int y, int w, int h) {
    // The spans under the cell give way to one at its bottom; a span cut at its right keeps its rest.
    std::size_t i = 0;
    while (_skyline[i].x < x) ++i;
    const int end = x + w;
    std::size_t j = i;
    while (j < _skyline.size() && _skyline[j].x + _skyline[j].width <= end) ++j;
    if (j < _skyline.size() && _skyline[j].x < end) {
        _skyline[j].width -= end - _skyline[j].x;
        _skyline[j].x = end;
    }
    _skyline.erase(_skyline.begin() + std::ptrdiff_t(i), _skyline.begin() + std::ptrdiff_t(j));
    _skyline.insert(_skyline.begin() + std::ptrdiff_t(i), SkylineSpan{x, y + h, w});
    // Neighbours at the same height are one span: fewer places to try.
    for (std::size_t k = 0; k + 1 < _skyline.size();) {
        if (_skyline[k].y != _skyline[k + 1].y) { ++k; continue; }
        _skyline[k].width += _skyline[k + 1].width;
        _skyline.erase(_skyline.begin() + std::ptrdiff_t(k + 1));
    }
}

void Font::MakeAtlasRows(int firstRow, int rowCount, std::uint8_t* out) const {
    std::fill(out, out + std::size_t(rowCount) * kAtlasSize, std::uint8_t{0});
    const int endRow = firstRow + rowCount;
    std::vector<unsigned char> bitmap;
    for (const PlacedGlyph& p : _placed) {
        if (p.y >= endRow || p.y + p.h <= firstRow) continue;
        const float scale = _impl->EmScale(float(p.pixelSize));
        bitmap.resize(std::size_t(p.w) * std::size_t(p.h));
        stbtt_MakeGlyphBitmap(&_impl->info, bitmap.data(), p.w, p.h, p.w, scale, scale, p.glyph);
        for (int y = std::max(p.y, firstRow); y < std::min(p.y + p.h, endRow); ++y)
            std::copy_n(bitmap.data() + std::size_t(y - p.y) * std::size_t(p.w), p.w,
                        out + std::size_t(y - firstRow) * kAtlasSize + std::size_t(p.x));
    }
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
    if (w <= 0 || h <= 0 || w + 2 * kPadding > kAtlasSize || h + 2 * kPadding > kAtlasSize) return _glyphs[key] = g;

    int x = 0, y = 0;
    if (!FindPlace(w + kPadding, h + kPadding, x, y)) {
        // Full: start over; texts ask again for what they show next frame.
        ResetAtlas();
        FindPlace(w + kPadding, h + kPadding, x, y);
    }
    Occupy(x, y, w + kPadding, h + kPadding);
    // Texture coordinates are for the whole height, so the glyphs placed already stay valid. A
    // taller atlas is uploaded whole, its rows rasterised again.
    int rows = _atlas.height;
    while (y + h + kPadding > rows) rows *= 2;
    _atlas.height = rows;
    // Only placed here: its pixels are made when a renderer uploads its rows (never, headless).
    _placed.push_back({glyph, pixelSize, x, y, w, h});
    _atlas.RowsChanged(y, y + h);
    g.empty = false;
    g.uvMin = vec2(float(x) / kAtlasSize, float(y) / kAtlasSize);
    g.uvMax = vec2(float(x + w) / kAtlasSize, float(y + h) / kAtlasSize);
    g.boxMin = vec2(float(x0), float(-y1));
    g.boxMax = vec2(float(x1), float(-y0));
    return _glyphs[key] = g;
}

}  // namespace engine
