// Hostile files of each kind the program reads (profile, language file, picture): what the program
// makes of each, and a bound on the work it costs (bytes read, address space, glyphs laid out).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "base/ini_file.h"
#include "base/text.h"
#include "gfx/canvas.h"
#include "platform/image_codec.h"
#include "resources/language.h"
#include "resources/paths.h"
#include "resources/skin.h"
#include "settings/profile.h"
#include "support/memory_bound.h"
#include "support/picture_bombs.h"
#include "toolkit/fake_fonts.h"
#include "toolkit/zyl_static.h"

namespace mivo {
namespace {

namespace fs = std::filesystem;

// Counts the glyphs the text layout asks the font service for.
class CountingFonts final : public platform::FontService {
public:
    platform::FaceId Resolve(std::string_view family) override { return box.Resolve(family); }
    std::string FamilyName(platform::FaceId face) override { return box.FamilyName(face); }
    bool HasGlyph(platform::FaceId face, char32_t cp) override { return box.HasGlyph(face, cp); }
    platform::FaceId FaceFor(platform::FaceId face, char32_t cp) override { return box.FaceFor(face, cp); }
    platform::FaceMetrics Metrics(platform::FaceId face) override { return box.Metrics(face); }
    platform::GlyphBitmap RenderGlyph(platform::FaceId face, char32_t cp, float em) override {
        ++glyphs;
        return box.RenderGlyph(face, cp, em);
    }
    float AddGlyphOutline(platform::FaceId face, char32_t cp, float em, float x, float y, gfx::Path& path) override {
        ++glyphs;
        return box.AddGlyphOutline(face, cp, em, x, y, path);
    }
    test::BoxFonts box;
    size_t glyphs = 0;
};

std::string Utf16File(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

std::string Repeat(std::string_view piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Deterministic noise.
std::string Noise(size_t size, uint32_t seed) {
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    return out;
}

constexpr size_t kKB = 1024;
constexpr size_t kMB = 1024 * 1024;
// The address space one load may add beyond what the process holds (free heap included).
constexpr size_t kLoadHeadroom = 64 * kMB;

// What one lookup of a language text gives, short enough to read in a failure message.
std::string Shown(const std::string& text) {
    if (text.size() <= 40) return text;
    return std::to_string(text::Utf16Length(text)) + " characters";
}

class BadFiles : public ::testing::Test {
protected:
    BadFiles() {
        platform::Services s = env.services();
        s.fonts = &fonts;
        env.Install(s);
    }

    // The profile as the program reads it, in words: the factory one, or the values that differ.
    static std::string ReadProfile() {
        MouseSettings settings;
        LoadProfile(ProfilePath(), settings);
        if (settings == LoadProfileFromBytes("")) return "factory profile";
        return "PollingRate=" + std::to_string(settings.PollingRate) + " ScrollSpeed=" +
               std::to_string(settings.ScrollSpeed);
    }

    // Texts 2, 3 and 4 of the language file "Test.lng" once it is selected (English: Close, Three, Four).
    static std::string ReadLanguage() {
        SelectLanguageFile("Test");
        return Shown(GetLangText(2, "Close")) + " | " + Shown(GetLangText(3, "Three")) + " | " +
               Shown(GetLangText(4, "Four"));
    }

    // Text 2 of "Test.lng" drawn by a static text control: its length, and whether a pixel outside
    // the control changed (the text must be cut at the control's edges).
    std::string ShowLanguageTextInAControl() {
        SelectLanguageFile("Test");
        CZylStatic label(GetLangText(2, "Close"), 2, 20, 10, 220, 30);
        gfx::Image window(400, 40, std::vector<gfx::Pixel>(400 * 40, 0xFF102030u));
        gfx::Canvas dc(window);
        label.Draw(dc);
        bool outside_changed = false;
        for (int y = 0; y < window.Height(); ++y) {
            for (int x = 0; x < window.Width(); ++x) {
                if (!label.m_rect.Contains(x, y) && window.At(x, y) != 0xFF102030u) outside_changed = true;
            }
        }
        return Shown(label.m_strText) + (outside_changed ? ", drawn past the control" : ", cut at the control");
    }

    static std::string LoadPicture(const std::string& name) {
        const gfx::ImagePtr image = LoadImageFile(GetModuleDir() / name);
        if (!image) return "refused";
        return std::to_string(image->Width()) + "x" + std::to_string(image->Height());
    }

    CountingFonts fonts;
    testing::AppEnvironment env;
};

struct BadFile {
    std::string what;
    std::string file;                            // in the module folder
    std::function<std::string()> bytes;
    std::string expected;                        // what the program makes of it
    std::string logged;                          // an event the log must hold, or ""
    size_t max_read;                             // bytes read from files for one load
    size_t max_held;                             // heap memory still held after one load
    size_t max_glyphs = 0;                       // glyphs laid out for one load
};

TEST_F(BadFiles, EachHasItsDocumentedResultWithinItsBounds) {
    platform::ImageCodec& codec = *env.services().codec;
    const std::string profile_head = "[ConfigData]\r\nPollingRate=125\r\n";
    const std::string text_1500 = Repeat("W", 1500);
    const std::vector<BadFile> table = {
        {"10 MB profile", "1.cfg",
         [&] { return profile_head + Repeat("; a comment line padding the file\r\n", 10 * kMB / 35); },
         "factory profile", "ini.too-large", 4 * kKB, 64 * kKB},
        {"profile value of 1500 characters", "1.cfg",
         [&] { return profile_head + "ScrollSpeed=" + std::string(258, '0') + "7" + std::string(1241, '9') + "\r\n"; },
         "PollingRate=125 ScrollSpeed=7", "", 8 * kKB, 64 * kKB},
        {"language file of 100 000 text lines", "Test.lng",
         [] {
             std::string body = "[Language]\r\nLanguage=1036\r\n[Text]\r\n";
             for (int i = 2; i < 100002; ++i) body += std::to_string(i) + "=Texte " + std::to_string(i) + "\r\n";
             return body;
         },
         "Close | Three | Four", "ini.too-large", 4 * kKB, 64 * kKB},
        {"language file of 100 000 lines within the size bound", "Test.lng",
         [] { return "[Language]\nLanguage=1036\n[Text]\n2=Fermer\n" + std::string(100000, '\n') + "4=Quatre\n"; },
         "Fermer | Three | Quatre", "", 2 * (100 * kKB + 100), 64 * kKB},
        {"language text of 1500 characters", "Test.lng",
         [&] { return "[Text]\r\n2=" + text_1500 + "\r\n"; },
         "1023 characters | Three | Four", "", 4 * kKB, 64 * kKB},
        {"UTF-16 language file with an odd byte count", "Test.lng",
         [] { return Utf16File(u"[Text]\r\n2=Fermer\r\n3=Trois") + "X"; },
         "Fermer | Trois | Four", "", 4 * kKB, 64 * kKB},
        {"UTF-16 language file with lone surrogates", "Test.lng",
         [] { return Utf16File(u"[Text]\r\n2=A\xD800" u"B\r\n3=\xDC00\r\n4=Quatre\r\n"); },
         "A\xEF\xBF\xBD" "B | \xEF\xBF\xBD | Quatre", "", 4 * kKB, 64 * kKB},
        {"UTF-16 byte-order mark, then noise", "Test.lng", [] { return "\xFF\xFE" + Noise(64 * kKB, 7); },
         "Close | Three | Four", "", 2 * 64 * kKB + 4 * kKB, 1 * kMB},
        {"PNG declaring 65535 x 65535", "bomb.png",
         [&] {
             const std::vector<uint8_t> png = test::PngDeclaring(codec, 65535, 65535);
             return std::string(png.begin(), png.end());
         },
         "refused", "image.too-large", 4 * kKB, 64 * kKB},
        {"JPEG declaring 65535 x 65535", "bomb.jpg",
         [&] {
             const std::vector<uint8_t> jpeg = test::JpegDeclaring(codec, 65535, 65535, false);
             return std::string(jpeg.begin(), jpeg.end());
         },
         "refused", "image.too-large", 4 * kKB, 64 * kKB},
    };
    for (const BadFile& row : table) {
        SCOPED_TRACE(row.what);
        const fs::path file = env.module_dir() / row.file;
        test::WriteBytes(file, row.bytes());
        std::function<std::string()> load;
        if (row.file == "1.cfg") load = &BadFiles::ReadProfile;
        else if (row.file == "Test.lng") load = &BadFiles::ReadLanguage;
        else load = [&] { return LoadPicture(row.file); };

        env.sim().log.Clear();
        const auto read_before = test::BytesReadSoFar();
        const size_t held_before = test::HeapInUse();
        const std::string result = load();
        const size_t held_after = test::HeapInUse();
        const auto read_after = test::BytesReadSoFar();
        EXPECT_EQ(result, row.expected);
        if (!row.logged.empty()) {
            EXPECT_FALSE(env.sim().log.Lines(row.logged).empty()) << row.logged;
        }
        ASSERT_TRUE(read_before && read_after) << "no read count from the kernel";
        EXPECT_LE(*read_after - *read_before, row.max_read) << "bytes read, of a file of " << fs::file_size(file);
        if (!test::kAddressSanitizer) {
            // Less after than before is a previous language file let go.
            EXPECT_LE(held_after > held_before ? held_after - held_before : 0, row.max_held) << "heap held after the load";
            // No allocation on the scale of the file or of a declared picture (16 GB), even for a moment.
            EXPECT_TRUE(test::RunsWithinMemory(kLoadHeadroom, 60, [&] { return load() == row.expected; }))
                << "more than " << kLoadHeadroom / kMB << " MB of address space";
        }
        fs::remove(file);
    }
}

// A language text of 1500 characters shown in a control: cut to 1023 characters by the lookup and
// at the control's edges by the drawing; the glyphs laid out stop growing at the cut.
TEST_F(BadFiles, ALongLanguageTextInAControlIsCutAndItsLayoutStopsGrowing) {
    std::vector<size_t> glyphs;
    for (size_t length : {1000, 1023, 1500, 15000}) {
        SCOPED_TRACE(length);
        test::WriteBytes(env.module_dir() / "Test.lng", "[Text]\r\n2=" + std::string(length, 'W') + "\r\n");
        fonts.glyphs = 0;
        const std::string shown = ShowLanguageTextInAControl();
        EXPECT_EQ(shown, std::to_string(std::min<size_t>(length, 1023)) + " characters, cut at the control");
        glyphs.push_back(fonts.glyphs);
    }
    EXPECT_LT(glyphs[0], glyphs[1]);
    EXPECT_EQ(glyphs[1], glyphs[2]) << "a text past the cut costs what the cut text costs";
    EXPECT_EQ(glyphs[2], glyphs[3]);
    EXPECT_LE(glyphs[3], 2u * 1023u) << "each character laid out and drawn once";
}

}  // namespace
}  // namespace mivo
