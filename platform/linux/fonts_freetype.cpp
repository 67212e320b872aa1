// Linux font service: fontconfig chooses faces (family match, sans-serif substitute, per-character
// fallback), FreeType loads them, renders anti-aliased glyphs and decomposes outlines.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/linux/fonts_linux.h"

namespace mivo::platform::linux_backend {

namespace {

// A face opened once and kept for the life of the service; its position in State::faces is its
// FaceId, and the FT_Face is released only by the service's destructor.
struct Face {
    std::string file;
    int index = 0;
    std::string family;
    FT_Face ft = nullptr;
};

struct GlyphKey {
    FaceId face;
    uint32_t glyph;
    int size64;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        // Combines the three fields by multiplying two of them by different odd constants and
        // xor-ing the results; equal keys always hash alike because operator== compares the same
        // three fields.
        return (static_cast<size_t>(k.face) * 1000003u) ^ (static_cast<size_t>(k.glyph) * 7919u) ^
               static_cast<size_t>(k.size64);
    }
};

// The first value of a string property of the pattern, copied into a std::string; empty when the
// property is absent.
std::string FcString(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) == FcResultMatch && s) return reinterpret_cast<const char*>(s);
    return {};
}

}  // namespace

// All font state behind the service. The maps are caches filled on demand and never pruned;
// by_family and fallback also store failed lookups (-1, or the preferred face) so those are not
// repeated.
struct LinuxFontService::State {
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    bool configured = false;
    // Font files Load adds to the private configuration; a path that is not a regular file is
    // skipped.
    std::vector<std::filesystem::path> extra_fonts;
    std::thread loader;  // reads the configuration while the program starts
    std::vector<Face> faces;
    // Maps the file and the face's index within it to the FaceId, so a face that several families
    // or fallbacks match is opened once.
    std::map<std::pair<std::string, int>, FaceId> by_file;
    std::map<std::string, FaceId, std::less<>> by_family;
    // Keyed by the preferred face and the code point it lacks.
    std::map<std::pair<FaceId, char32_t>, FaceId> fallback;
    std::unordered_map<GlyphKey, GlyphBitmap, GlyphKeyHash> glyphs;

    // Returns the FaceId of the face a fontconfig match names, opening it with FreeType the first
    // time; -1 when the match names no file, FreeType cannot open it, or the face is not scalable
    // (such a face is freed at once). Ids only grow, as faces are never removed.
    FaceId Open(FcPattern* match) {
        std::string file = FcString(match, FC_FILE);
        int index = 0;
        // A missing index leaves 0, the first face in the file.
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (file.empty()) return -1;
        auto key = std::make_pair(file, index);
        if (auto it = by_file.find(key); it != by_file.end()) return it->second;
        FT_Face ft = nullptr;
        if (FT_New_Face(library, file.c_str(), index, &ft) != 0) return -1;
        if (!FT_IS_SCALABLE(ft)) {
            FT_Done_Face(ft);
            return -1;
        }
        // Selects the Unicode character map so the FT_Get_Char_Index calls elsewhere take code
        // points.
        FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
        faces.push_back({file, index, FcString(match, FC_FAMILY), ft});
        FaceId id = static_cast<FaceId>(faces.size() - 1);
        by_file.emplace(key, id);
        return id;
    }

    // Reading the font configuration and scanning the fonts costs as much as decoding the pictures
    // of the first frame: a helper thread does it while the program starts, and the first face
    // looked for waits for it.
    FcConfig* Config() {
        // Joining first means the helper thread's Load has finished writing config and configured
        // before either is read here.
        if (loader.joinable()) loader.join();
        // Reached only when no thread ran Load, that is when thread creation failed in the
        // constructor.
        if (!configured) Load();
        return config;
    }

    // configured is set first, so a configuration that fails to load (config null) is not tried
    // again.
    void Load() {
        configured = true;
        // A private configuration, so that the extra fonts are not added to the process-wide one.
        config = FcInitLoadConfigAndFonts();
        // Each extra file is added to the configuration's application fonts; with no configuration
        // none are added.
        for (const auto& file : extra_fonts) {
            std::error_code ec;
            if (config && std::filesystem::is_regular_file(file, ec))
                FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
        }
    }

    // Null for -1 and for any other id outside the faces opened so far.
    Face* Get(FaceId id) { return id >= 0 && id < static_cast<FaceId>(faces.size()) ? &faces[id] : nullptr; }

    bool SetSize(Face& f, float pixel_em) {
        // FreeType sizes are 26.6 fixed point: 16 px becomes 1024. A size that rounds to 0 or
        // below, such as 0.005 px, is refused.
        FT_F26Dot6 s = static_cast<FT_F26Dot6>(std::lround(pixel_em * 64));
        if (s <= 0) return false;
        // At 72 dpi a point equals a pixel, so the character size is the em in pixels.
        return FT_Set_Char_Size(f.ft, 0, s, 72, 72) == 0;
    }
};

// Candidate fonts for the private configuration; Load adds only those present as regular files.
std::vector<std::filesystem::path> LinuxFontService::DefaultExtraFonts() {
    return {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"};
}

LinuxFontService::LinuxFontService(std::vector<std::filesystem::path> extra_fonts) : state_(std::make_unique<State>()) {
    // If FreeType fails to start, library stays null and Resolve returns -1 for every family it
    // has not cached.
    FT_Init_FreeType(&state_->library);
    state_->extra_fonts = std::move(extra_fonts);
    try {
        // The thread gets the raw State pointer; the destructor joins it before the state is
        // freed.
        state_->loader = std::thread([state = state_.get()] { state->Load(); });
    } catch (const std::system_error&) {
        // No thread to be had: the first face looked for loads the configuration.
    }
}

LinuxFontService::~LinuxFontService() {
    // Joined before anything is released, as the helper thread may still be writing config.
    if (state_->loader.joinable()) state_->loader.join();
    for (Face& f : state_->faces) FT_Done_Face(f.ft);
    if (state_->library) FT_Done_FreeType(state_->library);
    if (state_->config) FcConfigDestroy(state_->config);
}

FaceId LinuxFontService::Resolve(std::string_view family) {
    std::string name(family);
    // A cached answer, including -1 for a family that matched nothing, is returned without waiting
    // for the helper thread.
    if (auto it = state_->by_family.find(name); it != state_->by_family.end()) return it->second;
    if (!state_->library || !state_->Config()) return -1;
    FcPattern* pattern = FcPatternCreate();
    // An empty name adds no family of its own, so only sans-serif is asked for.
    if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // The substitute for a family that is not installed is the system's sans-serif face.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    // Asks for the regular, upright, scalable style of the family.
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Configuration rules, then fontconfig's defaults, fill in the pattern before matching.
    FcConfigSubstitute(state_->config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(state_->config, pattern, &result);
    FaceId id = -1;
    if (match) {
        id = state_->Open(match);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    // Cached under the name as given, so the next lookup of it, matched or not, returns at once.
    state_->by_family.emplace(name, id);
    return id;
}

std::string LinuxFontService::FamilyName(FaceId face) {
    Face* f = state_->Get(face);
    return f ? f->family : std::string();
}

// False for an unknown face; glyph index 0 is the missing glyph.
bool LinuxFontService::HasGlyph(FaceId face, char32_t code_point) {
    Face* f = state_->Get(face);
    return f && FT_Get_Char_Index(f->ft, code_point) != 0;
}

// Tries the preferred face, then every face fontconfig sorts for the preferred family followed by
// sans-serif. When none has the character, the preferred face itself is returned and cached, so
// the caller draws its missing glyph.
FaceId LinuxFontService::FaceFor(FaceId preferred, char32_t code_point) {
    if (HasGlyph(preferred, code_point)) return preferred;
    auto key = std::make_pair(preferred, code_point);
    if (auto it = state_->fallback.find(key); it != state_->fallback.end()) return it->second;
    FaceId chosen = preferred;
    // Called for its side effect: waits for, or runs, the configuration load before config is
    // used.
    state_->Config();
    FcPattern* pattern = FcPatternCreate();
    if (Face* f = state_->Get(preferred))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(f->family.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, code_point);
    FcPatternAddCharSet(pattern, FC_CHARSET, cs);
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(state_->config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // With trim off, every installed face comes back in order of closeness to the pattern; the
    // loop takes the first that has the glyph.
    FcFontSet* set = FcFontSort(state_->config, pattern, FcFalse, nullptr, &result);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcCharSet* have = nullptr;
        // A face whose listed character set lacks the code point is skipped before it is opened.
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &have) != FcResultMatch || !FcCharSetHasChar(have, code_point))
            continue;
        // Merges the pattern into the candidate to get the complete match that Open reads the file
        // and index from.
        FcPattern* full = FcFontRenderPrepare(state_->config, pattern, set->fonts[i]);
        FaceId id = full ? state_->Open(full) : -1;
        if (full) FcPatternDestroy(full);
        // Checked against the opened face's own character map as well as fontconfig's set.
        if (id >= 0 && HasGlyph(id, code_point)) {
            chosen = id;
            break;
        }
    }
    if (set) FcFontSetDestroy(set);
    FcCharSetDestroy(cs);
    FcPatternDestroy(pattern);
    // Cached even when nothing was found, so a code point no font draws is searched for only once
    // per preferred face.
    state_->fallback.emplace(key, chosen);
    return chosen;
}

// All metrics are in the face's font units, not pixels; an unknown face gives default FaceMetrics.
FaceMetrics LinuxFontService::Metrics(FaceId face) {
    Face* f = state_->Get(face);
    if (!f) return {};
    FaceMetrics m;
    m.units_per_em = f->ft->units_per_EM;
    // The cell of a face is its Windows ascent and descent when the face has them (what a
    // cell-height size refers to), else its typographic ascender and descender.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f->ft, FT_SFNT_OS2));
    // FreeType marks a missing or unreadable OS/2 table with version 0xFFFF; Windows metrics that
    // sum to zero are treated as absent too.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        m.ascent = os2->usWinAscent;
        m.descent = os2->usWinDescent;
    } else {
        m.ascent = f->ft->ascender;
        // FreeType's descender is negative below the baseline; negated so descent is positive like
        // usWinDescent.
        m.descent = -f->ft->descender;
    }
    // The line height beyond the typographic cell, clamped at 0: ascender 1900, descender -500 and
    // height 2500 give 2500 - 2400 = 100.
    m.line_gap = std::max(0, f->ft->height - (f->ft->ascender - f->ft->descender));
    return m;
}

GlyphBitmap LinuxFontService::RenderGlyph(FaceId face, char32_t code_point, float pixel_em) {
    Face* f = state_->Get(face);
    if (!f) return {};
    // Index 0 for a code point the face lacks; its missing glyph is then rendered and cached under
    // that index.
    const uint32_t index = FT_Get_Char_Index(f->ft, code_point);
    GlyphKey key{face, index, static_cast<int>(std::lround(pixel_em * 64))};
    // Returns a copy of the cached bitmap.
    if (auto it = state_->glyphs.find(key); it != state_->glyphs.end()) return it->second;
    GlyphBitmap out;
    // Outlines rather than embedded bitmap strikes, so every size is anti-aliased alike.
    if (!state_->SetSize(*f, pixel_em) || FT_Load_Glyph(f->ft, index, FT_LOAD_NO_BITMAP) != 0) return out;
    FT_GlyphSlot slot = f->ft->glyph;
    // Advance in 26.6 pixels at this size: 832 becomes 13 px.
    out.advance = static_cast<float>(slot->advance.x) / 64.0f;
    // A slot already in bitmap format needs no rendering; a failed render keeps the advance but
    // returns without caching.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
    const FT_Bitmap& bm = slot->bitmap;
    const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    // Other pixel modes, and empty bitmaps such as a space, keep only the advance, with position
    // and size at their defaults, and are cached like that.
    if ((bm.pixel_mode == FT_PIXEL_MODE_GRAY || mono) && bm.width > 0 && bm.rows > 0) {
        out.left = slot->bitmap_left;
        out.top = slot->bitmap_top;
        out.width = static_cast<int>(bm.width);
        out.height = static_cast<int>(bm.rows);
        out.coverage.resize(static_cast<size_t>(out.width) * out.height);
        for (int y = 0; y < out.height; ++y) {
            // Rows are pitch bytes apart in FreeType's buffer; coverage is packed to exactly width
            // bytes per row.
            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            uint8_t* dst = &out.coverage[static_cast<size_t>(y) * out.width];
            if (!mono) {
                std::memcpy(dst, src, out.width);
                continue;
            }
            // Mono rows pack 8 pixels per byte with the leftmost in the high bit: pixel 10 is bit
            // 5 of byte 1.
            for (int x = 0; x < out.width; ++x) dst[x] = (src[x >> 3] >> (7 - (x & 7)) & 1) ? 255 : 0;
        }
    }
    state_->glyphs.emplace(key, out);
    return out;
}

namespace {

// Receives FreeType's outline callbacks and appends them to path, with the glyph origin at (x, y).
struct OutlineSink {
    gfx::Path* path;
    float x, y;
    bool open = false;
    // Converts a 26.6 outline point to pixels and flips y, as outline y grows upward: point (128,
    // 640) with origin (10, 20) becomes (12, 10).
    gfx::PointF P(const FT_Vector* v) const {
        return {x + static_cast<float>(v->x) / 64.0f, y - static_cast<float>(v->y) / 64.0f};
    }
};

int MoveTo(const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    // Each new contour closes the one before it; AddGlyphOutline closes the last.
    if (s->open) s->path->Close();
    auto p = s->P(to);
    s->path->MoveTo(p.x, p.y);
    s->open = true;
    return 0;
}
int LineTo(const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    auto p = s->P(to);
    s->path->LineTo(p.x, p.y);
    return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    auto pc = s->P(c), p = s->P(to);
    s->path->QuadTo(pc.x, pc.y, p.x, p.y);
    return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    auto a = s->P(c1), b = s->P(c2), p = s->P(to);
    s->path->CubicTo(a.x, a.y, b.x, b.y, p.x, p.y);
    return 0;
}

}  // namespace

// Appends the glyph's unhinted outline at (x, y) and returns its unhinted advance in pixels; 0 for
// an unknown face, an unusable size or a glyph that fails to load. A glyph without an outline adds
// nothing but still returns its advance.
float LinuxFontService::AddGlyphOutline(FaceId face, char32_t code_point, float pixel_em, float x, float y,
                                        gfx::Path& path) {
    Face* f = state_->Get(face);
    if (!f || !state_->SetSize(*f, pixel_em)) return 0;
    const uint32_t index = FT_Get_Char_Index(f->ft, code_point);
    // Unhinted, so outline and advance scale linearly with pixel_em instead of snapping to this
    // size's pixel grid.
    if (FT_Load_Glyph(f->ft, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return 0;
    FT_GlyphSlot slot = f->ft->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Shift and delta 0 pass coordinates through unchanged.
        FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
        OutlineSink sink{&path, x, y};
        // Closes the last contour, when at least one was started.
        if (FT_Outline_Decompose(&slot->outline, &funcs, &sink) == 0 && sink.open) path.Close();
    }
    // linearHoriAdvance is 16.16 fixed point: 655360 is 10 px.
    return static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
}

}  // namespace mivo::platform::linux_backend
