// Skin pictures: the cut table on small sheets written by the test, the sheet cache, and image files.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "support/graphics_env.h"
#include "support/memory_bound.h"
#include "resources/image_io.h"
#include "resources/paths.h"
#include "resources/skin.h"
#include "platform/image_codec.h"

using namespace mivo;
using gfx::Image;
using gfx::Rect;

namespace {

// Every pixel tells its sheet and position apart from any other sheet's.
Image Sheet(int id, int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.Set(x, y, 0xFF000000u | static_cast<uint32_t>(id) << 18 | static_cast<uint32_t>(x & 0x1FF) << 9 |
                              static_cast<uint32_t>(y & 0x1FF));
    return img;
}

struct SheetFile {
    const char* name;
    int w, h;
};

const SheetFile kSheets[] = {
    {"MainWindow_normal.png", 800, 500},      {"MainWindow_over.png", 800, 500},
    {"MainWindow_down.png", 800, 500},        {"MainControl_normal.png", 800, 450},
    {"MainControl_over.png", 800, 450},       {"MainControl_down.png", 800, 450},
    {"AdvancedControl_normal.png", 800, 450}, {"AdvancedControl_over.png", 800, 450},
    {"AdvancedControl_down.png", 800, 450},   {"UpdateSupport_normal.png", 800, 450},
    {"UpdateSupport_over.png", 800, 450},     {"UpdateSupport_down.png", 800, 450},
    {"Slider_shorter.png", 11, 19},           {"LangSelect_normal.png", 100, 289},
    {"LangSelect_over.png", 100, 289},        {"LangSelect_down.png", 100, 289},
    {"DriverReset_normal.png", 310, 230},     {"DriverReset_over.png", 310, 230},
    {"DriverReset_down.png", 310, 230},       {"DeviceCheck_normal.png", 305, 140},
    {"DeviceCheck_over.png", 305, 140},       {"DeviceCheck_down.png", 305, 140},
};

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temp.path() / "UIPIC");
        for (int i = 0; i < static_cast<int>(std::size(kSheets)); ++i) {
            sheets[kSheets[i].name] = Sheet(i, kSheets[i].w, kSheets[i].h);
            ASSERT_TRUE(SavePng(sheets[kSheets[i].name], Uipic(kSheets[i].name)));
        }
        SetModuleDirOverride(temp.path());
    }
    std::filesystem::path Uipic(const std::string& name) const { return temp.path() / "UIPIC" / name; }
    Image Expected(const std::string& sheet, int x, int y, int w, int h) {
        return sheets[sheet].Cut({x, y, x + w, y + h});
    }

    test::GraphicsServices services;
    test::TempFolder temp;
    std::map<std::string, Image> sheets;
};

}  // namespace

TEST_F(SkinTest, CutsTheTableRectanglesFromTheStateSheet) {
    struct Case {
        int number, state;
        const char* sheet;
        int x, y, w, h;
    };
    const Case cases[] = {
        {2, 1, "MainWindow_over.png", 748, 7, 22, 21},
        {9, 2, "MainWindow_down.png", 712, 455, 84, 33},      // 33 high, unlike 7 and 8
        {8, 0, "MainWindow_normal.png", 642, 455, 72, 35},
        {11, 2, "MainControl_normal.png", 4, 115, 790, 330},  // page backgrounds: always normal
        {13, 1, "UpdateSupport_normal.png", 4, 115, 790, 330},
        {23, 0, "MainControl_down.png", 28, 193, 28, 18},     // dpi labels: always down
        {29, 1, "MainControl_down.png", 337, 193, 35, 18},
        {36, 1, "MainControl_over.png", 337, 161, 35, 32},
        {55, 2, "AdvancedControl_down.png", 437, 285, 159, 24},
        {60, 0, "UpdateSupport_normal.png", 417, 393, 87, 19},
        {62, 1, "LangSelect_over.png", 0, 0, 100, 17},        // first language row: 17 high
        {63, 0, "LangSelect_normal.png", 0, 17, 100, 16},
        {79, 2, "LangSelect_down.png", 0, 273, 100, 16},
        {81, 1, "DriverReset_over.png", 73, 200, 56, 25},
        {86, 2, "DeviceCheck_down.png", 125, 114, 55, 22},
    };
    for (const Case& c : cases) {
        gfx::ImagePtr img = GetSkinImage(c.number, c.state);
        ASSERT_TRUE(img) << c.number;
        EXPECT_EQ(*img, Expected(c.sheet, c.x, c.y, c.w, c.h)) << c.number << " state " << c.state;
    }
}

TEST_F(SkinTest, WholeSheetsIgnoreTheState) {
    for (auto [number, sheet] : {std::pair{0, "MainWindow_normal.png"}, {1, "Slider_shorter.png"},
                                 {80, "DriverReset_normal.png"}, {84, "DeviceCheck_normal.png"}}) {
        gfx::ImagePtr img = GetSkinImage(number, 5);
        ASSERT_TRUE(img) << number;
        EXPECT_EQ(*img, sheets[sheet]) << number;
    }
}

TEST_F(SkinTest, UnassignedNumbersAndBadStatesGiveNull) {
    for (int number : {-1, 39, 48, 49, 61, 87, 1000}) EXPECT_EQ(GetSkinImage(number, 0), nullptr) << number;
    EXPECT_EQ(GetSkinImage(2, 3), nullptr);
    EXPECT_EQ(GetSkinImage(2, -1), nullptr);
    EXPECT_NE(GetSkinImage(11, 7), nullptr);  // fixed sheet: the state is not looked at
    EXPECT_NE(GetSkinImage(23, 9), nullptr);
}

TEST_F(SkinTest, EveryCallReturnsItsOwnImage) {
    gfx::ImagePtr a = GetSkinImage(4, 0);
    gfx::ImagePtr b = GetSkinImage(4, 0);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    const Image keep = *b;
    a->Set(0, 0, 0);
    a.reset();
    EXPECT_EQ(*b, keep);
    EXPECT_EQ(*GetSkinImage(4, 0), keep);  // the cached sheet was not touched through a cut
}

TEST_F(SkinTest, MissingSheetLeavesOnlyItsCutsNullAndIsNotRetried) {
    std::filesystem::remove(Uipic("AdvancedControl_over.png"));
    for (int number : {43, 44, 45, 46, 47, 50, 51, 52, 53, 54, 55}) {
        EXPECT_EQ(GetSkinImage(number, 1), nullptr) << number;
        EXPECT_NE(GetSkinImage(number, 0), nullptr) << number;
        EXPECT_NE(GetSkinImage(number, 2), nullptr) << number;
    }
    // Putting the file back changes nothing: the sheets were loaded once.
    ASSERT_TRUE(SavePng(sheets["AdvancedControl_over.png"], Uipic("AdvancedControl_over.png")));
    EXPECT_EQ(GetSkinImage(43, 1), nullptr);
}

TEST_F(SkinTest, SheetSmallerThanTheLayoutGivesNullCuts) {
    ASSERT_TRUE(SavePng(Sheet(99, 700, 500), Uipic("MainWindow_over.png")));
    EXPECT_EQ(GetSkinImage(2, 1), nullptr);   // x 748 is past the sheet
    EXPECT_NE(GetSkinImage(4, 1), nullptr);   // inside
    EXPECT_NE(GetSkinImage(2, 0), nullptr);
}

TEST_F(SkinTest, LoadImageFile) {
    const auto text = temp.path() / "note.txt";
    std::ofstream(text) << "not a picture\n";
    EXPECT_FALSE(IsImageFile(text));
    EXPECT_EQ(LoadImageFile(text), nullptr);
    EXPECT_FALSE(IsImageFile(temp.path() / "missing.png"));
    EXPECT_EQ(LoadImageFile(temp.path() / "missing.png"), nullptr);
    EXPECT_FALSE(IsImageFile(""));
    EXPECT_EQ(LoadImageFile(""), nullptr);
    EXPECT_EQ(LoadImageFile(temp.path()), nullptr);  // a folder

    const auto png = Uipic("Slider_shorter.png");
    EXPECT_TRUE(IsImageFile(png));
    gfx::ImagePtr img = LoadImageFile(png);
    ASSERT_TRUE(img);
    EXPECT_EQ(*img, sheets["Slider_shorter.png"]);

    const auto jpg = temp.path() / "frame.jpg";
    ASSERT_TRUE(SaveJpeg(Sheet(1, 40, 30), jpg));
    EXPECT_TRUE(IsImageFile(jpg));
    gfx::ImagePtr jimg = LoadImageFile(jpg);
    ASSERT_TRUE(jimg);
    EXPECT_EQ(jimg->Width(), 40);
    EXPECT_EQ(jimg->Height(), 30);

    // The image does not depend on its file: delete one, overwrite the other.
    std::filesystem::remove(png);
    std::ofstream(jpg, std::ios::trunc) << "overwritten";
    EXPECT_EQ(*img, sheets["Slider_shorter.png"]);
    EXPECT_EQ(jimg->Width(), 40);
    EXPECT_EQ(jimg->At(39, 29) >> 24, 0xFFu);
}

TEST_F(SkinTest, ABatchOfPicturesStaysWithinItsDecodedBudget) {
    // Each picture is within the per-picture bound and loads alone; together they would take
    // more decoded memory than a batch may (9 x 32 MB), so none of the batch loads.
    const auto big = temp.path() / "big.png";
    ASSERT_TRUE(SavePng(Image(4096, 2048, std::vector<gfx::Pixel>(4096u * 2048u, 0xFF102030u)), big));
    ASSERT_TRUE(LoadImageFile(big));
    const std::vector<std::filesystem::path> batch(9, big);
    for (const gfx::ImagePtr& img : LoadImageFiles(batch)) EXPECT_EQ(img, nullptr);
    // A batch of the real skin's size and count loads whole (the sheets of this fixture).
    std::vector<std::filesystem::path> sheet_paths;
    for (const SheetFile& s : kSheets) sheet_paths.push_back(Uipic(s.name));
    for (const gfx::ImagePtr& img : LoadImageFiles(sheet_paths)) EXPECT_NE(img, nullptr);
}

namespace {

// The codec of the fixture, counting which sheet file each decode was given (by its bytes).
class CountingCodec final : public platform::ImageCodec {
public:
    CountingCodec(platform::ImageCodec& inner, const std::filesystem::path& uipic) : inner_(inner) {
        for (const SheetFile& s : kSheets) files_[s.name] = ReadFileBytes(uipic / s.name);
    }
    // Also called by the helper that decodes sheets ahead.
    gfx::Image Decode(std::span<const uint8_t> bytes) override {
        const std::vector<uint8_t> key(bytes.begin(), bytes.end());
        std::string name = "other";
        for (const auto& [file, content] : files_)
            if (content == key) name = file;
        {
            std::lock_guard lock(mutex_);
            ++decodes[name];
        }
        return inner_.Decode(bytes);
    }
    std::vector<uint8_t> EncodePng(const gfx::Image& image) override { return inner_.EncodePng(image); }
    std::vector<uint8_t> EncodeJpeg(const gfx::Image& image, int q) override { return inner_.EncodeJpeg(image, q); }
    int Total() const {
        int n = 0;
        for (const auto& [file, count] : decodes) n += count;
        return n;
    }
    std::map<std::string, int> decodes;

private:
    platform::ImageCodec& inner_;
    std::map<std::string, std::vector<uint8_t>> files_;
    std::mutex mutex_;
};

// A run of its own (a fresh sheet cache) whose codec counts.
class CountedRun {
public:
    explicit CountedRun(const std::filesystem::path& uipic)
        : counting(*platform::Current().codec, uipic), scope_(With(counting)) {
        SetModuleDirOverride(uipic.parent_path());
    }
    CountingCodec counting;

private:
    static platform::Services With(CountingCodec& codec) {
        platform::Services s = platform::Current();
        s.codec = &codec;
        return s;
    }
    platform::ScopedRun scope_;
};

}  // namespace

TEST_F(SkinTest, ASheetIsDecodedOnlyWhenAPictureCutFromItIsDrawnAndThenOnce) {
    CountedRun run(temp.path() / "UIPIC");
    gfx::ImagePtr over = GetSkinImage(14, 1);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->Width(), 234);
    EXPECT_EQ(over->Height(), 17);
    EXPECT_EQ(run.counting.Total(), 0);  // cut, not drawn yet: nothing decoded, no other sheet either
    gfx::ImagePtr more = GetSkinImage(15, 1);
    EXPECT_EQ(*over, Expected("MainControl_over.png", 453, 183, 234, 17));
    EXPECT_EQ(run.counting.decodes["MainControl_over.png"], 1);
    EXPECT_EQ(run.counting.Total(), 1);
    // The decode made the other pending cut of that sheet too.
    EXPECT_EQ(*more, Expected("MainControl_over.png", 39, 271, 209, 23));
    EXPECT_EQ(run.counting.decodes["MainControl_over.png"], 1);
    // A whole sheet (a window background) is a picture like the others: its size comes from the
    // file; it and the cuts of its window's controls are made by one decode, when one is drawn.
    gfx::ImagePtr background = GetSkinImage(84, 0);
    ASSERT_TRUE(background);
    EXPECT_EQ(background->Width(), 305);
    EXPECT_EQ(background->Height(), 140);
    gfx::ImagePtr button = GetSkinImage(86, 0);
    EXPECT_EQ(run.counting.decodes["DeviceCheck_normal.png"], 0);
    EXPECT_EQ(*button, Expected("DeviceCheck_normal.png", 125, 114, 55, 22));
    EXPECT_EQ(*background, sheets["DeviceCheck_normal.png"]);
    EXPECT_EQ(run.counting.decodes["DeviceCheck_normal.png"], 1);
    EXPECT_EQ(run.counting.Total(), 2);
}

TEST_F(SkinTest, EveryPictureIsTheSameWhateverOrderItIsCutAndDrawnIn) {
    // All cuts first, drawn after (each sheet decoded by its first drawn cut) ...
    std::vector<gfx::ImagePtr> later;
    {
        CountedRun run(temp.path() / "UIPIC");
        for (int number = -1; number <= 88; ++number)
            for (int state = 0; state <= 3; ++state) later.push_back(GetSkinImage(number, state));
        for (const gfx::ImagePtr& img : later) {
            if (img) (void)img->At(0, 0);
        }
    }
    // ... against each cut drawn at once, so that every cut after a sheet's first is made from the
    // decoded sheet.
    CountedRun run(temp.path() / "UIPIC");
    size_t i = 0;
    for (int number = -1; number <= 88; ++number) {
        for (int state = 0; state <= 3; ++state, ++i) {
            gfx::ImagePtr now = GetSkinImage(number, state);
            ASSERT_EQ(now == nullptr, later[i] == nullptr) << number << " state " << state;
            if (now) {
                EXPECT_EQ(*now, *later[i]) << number << " state " << state;
            }
        }
    }
}

TEST_F(SkinTest, CutsNotDrawnYetAreStillTheirOwnPictures) {
    CountedRun run(temp.path() / "UIPIC");
    gfx::ImagePtr a = GetSkinImage(50, 2);
    gfx::ImagePtr b = GetSkinImage(50, 2);
    ASSERT_TRUE(a && b);
    ASSERT_NE(a.get(), b.get());
    const Image copy = a->Copy();  // a copy taken before any pixel was made
    a->Set(0, 0, 0x12345678u);
    const Image expected = Expected("AdvancedControl_down.png", 437, 166, 159, 23);
    EXPECT_EQ(*b, expected);
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(a->At(0, 0), 0x12345678u);
    EXPECT_EQ(run.counting.decodes["AdvancedControl_down.png"], 1);
}

TEST_F(SkinTest, ASheetWhoseEveryRectangleWasCutIsLetGo) {
    CountedRun run(temp.path() / "UIPIC");
    // The driver-reset sheets give 80 (normal only) and 81-83 in every state.
    std::vector<gfx::ImagePtr> cuts;
    for (int number : {81, 82, 83}) cuts.push_back(GetSkinImage(number, 1));
    for (const gfx::ImagePtr& c : cuts) ASSERT_TRUE(c && c->At(0, 0));
    EXPECT_EQ(run.counting.decodes["DriverReset_over.png"], 1);
    // Nothing of the sheet is held any more: one more cut reads and decodes it again.
    gfx::ImagePtr again = GetSkinImage(81, 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, Expected("DriverReset_over.png", 73, 200, 56, 25));
    EXPECT_EQ(run.counting.decodes["DriverReset_over.png"], 2);
}

// Sheets decoded ahead on the helper are the ones drawn later: the same pictures, each sheet
// decoded once; a sheet the helper was not given is decoded when drawn, as always.
TEST_F(SkinTest, SheetsDecodedAheadAreTheOnesDrawnLater) {
    CountedRun run(temp.path() / "UIPIC");
    const SkinPicture ahead[] = {{4, 2}, {11, 0}, {23, 0}, {2, 2}};  // the last one's sheet twice
    DecodeSkinSheetsAhead(ahead);
    FinishDecodingSkinSheetsAhead();
    EXPECT_EQ(run.counting.decodes, (std::map<std::string, int>{
                                        {"MainWindow_down.png", 1}, {"MainControl_normal.png", 1}, {"MainControl_down.png", 1}}));
    gfx::ImagePtr tab = GetSkinImage(4, 2), page = GetSkinImage(11, 0), marker = GetSkinImage(23, 0);
    gfx::ImagePtr selector = GetSkinImage(17, 2), over = GetSkinImage(17, 1);
    ASSERT_TRUE(tab && page && marker && selector && over);
    EXPECT_EQ(*tab, Expected("MainWindow_down.png", 4, 86, 162, 34));
    EXPECT_EQ(*page, Expected("MainControl_normal.png", 4, 115, 790, 330));
    EXPECT_EQ(*marker, Expected("MainControl_down.png", 28, 193, 28, 18));
    EXPECT_EQ(*selector, Expected("MainControl_down.png", 416, 179, 22, 19));
    EXPECT_EQ(*over, Expected("MainControl_over.png", 416, 179, 22, 19));
    EXPECT_EQ(run.counting.decodes, (std::map<std::string, int>{{"MainWindow_down.png", 1},
                                                                {"MainControl_normal.png", 1},
                                                                {"MainControl_down.png", 1},
                                                                {"MainControl_over.png", 1}}));
}

// A sheet file replaced after the helper decoded it: the pictures come from the file as it is when
// they are cut, decoded again; a sheet missing by then is missing.
TEST_F(SkinTest, ASheetChangedAfterItWasDecodedAheadIsDecodedAgain) {
    CountedRun run(temp.path() / "UIPIC");
    const SkinPicture ahead[] = {{11, 0}, {4, 2}};
    DecodeSkinSheetsAhead(ahead);
    FinishDecodingSkinSheetsAhead();
    const Image replaced = Sheet(40, 800, 450);
    ASSERT_TRUE(SavePng(replaced, Uipic("MainControl_normal.png")));
    std::filesystem::remove(Uipic("MainWindow_down.png"));
    gfx::ImagePtr page = GetSkinImage(11, 0);
    ASSERT_TRUE(page);
    EXPECT_EQ(*page, replaced.Cut({4, 115, 794, 445}));
    EXPECT_EQ(GetSkinImage(4, 2), nullptr);
    EXPECT_EQ(run.counting.decodes["other"], 1);  // the new file
}

// Where no thread can be started (here: too little address space left for a thread's stack), the
// sheets are decoded where they are wanted, with the same pictures.
TEST_F(SkinTest, WithoutAThreadForTheHelperTheSheetsAreDecodedWhereWanted) {
    if (test::kAddressSanitizer) GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
    const Image expected = Expected("MainControl_normal.png", 4, 115, 790, 330);
    EXPECT_TRUE(test::RunsWithinMemory(6u << 20, 20, [&] {
        test::ThreadsExhausted no_threads;
        CountedRun run(temp.path() / "UIPIC");
        const SkinPicture ahead[] = {{11, 0}};
        DecodeSkinSheetsAhead(ahead);
        FinishDecodingSkinSheetsAhead();
        gfx::ImagePtr page = GetSkinImage(11, 0);
        const bool ok = page && *page == expected && run.counting.decodes["MainControl_normal.png"] == 1;
        if (!no_threads.Exhausted()) std::fprintf(stderr, "threads could still be started\n");
        return no_threads.Exhausted() && ok;
    }));
}

TEST_F(SkinTest, ASheetCutShortIsMissingBeforeAnythingIsDrawn) {
    const auto path = Uipic("MainWindow_down.png");
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    bytes.resize(bytes.size() - 20);  // IEND and the end of the last data chunk gone
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
    CountedRun run(temp.path() / "UIPIC");
    EXPECT_EQ(GetSkinImage(4, 2), nullptr);
    EXPECT_NE(GetSkinImage(4, 1), nullptr);
    EXPECT_EQ(run.counting.Total(), 0);
}

TEST_F(SkinTest, ABatchOfPicturesIsCheckedNowAndDecodedWhenDrawn) {
    const auto png = temp.path() / "frame.png", jpg = temp.path() / "frame.jpg", cut = temp.path() / "cut.png";
    ASSERT_TRUE(SavePng(Sheet(3, 30, 20), png));
    ASSERT_TRUE(SaveJpeg(Sheet(4, 30, 20), jpg));
    std::vector<uint8_t> bytes = ReadFileBytes(png);
    bytes.resize(bytes.size() / 2);
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    CountedRun run(temp.path() / "UIPIC");
    const std::vector<std::filesystem::path> paths = {png, temp.path() / "missing.png", cut, jpg};
    std::vector<gfx::ImagePtr> images = LoadImageFiles(paths);
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(images[1], nullptr);
    EXPECT_EQ(images[2], nullptr);
    ASSERT_TRUE(images[0] && images[3]);
    EXPECT_EQ(run.counting.Total(), 0);
    EXPECT_EQ(*images[0], *LoadImageFile(png));
    EXPECT_EQ(*images[3], *LoadImageFile(jpg));
    EXPECT_EQ(run.counting.Total(), 4);  // one each for the batch, one each for the reference
    // The files may go: the batch kept their bytes.
    std::filesystem::remove(png);
    EXPECT_EQ(images[0]->Width(), 30);
}

TEST(WholeImageFile, TellsWholeFilesFromCutOrDamagedOnes) {
    test::GraphicsServices services;
    test::TempFolder temp;
    ASSERT_TRUE(SavePng(Sheet(5, 12, 9), temp.path() / "a.png"));
    ASSERT_TRUE(SaveJpeg(Sheet(6, 12, 9), temp.path() / "a.jpg"));
    const std::vector<uint8_t> png = ReadFileBytes(temp.path() / "a.png");
    const std::vector<uint8_t> jpg = ReadFileBytes(temp.path() / "a.jpg");
    auto cut = [](std::vector<uint8_t> b, size_t n) { b.resize(b.size() - n); return b; };
    auto flip = [](std::vector<uint8_t> b, size_t at) { b[at] ^= 0x40; return b; };
    auto trail = [](std::vector<uint8_t> b) { b.push_back(0); b.push_back(7); return b; };
    EXPECT_TRUE(IsWholeImageFile(png));
    EXPECT_TRUE(IsWholeImageFile(jpg));
    EXPECT_TRUE(IsWholeImageFile(trail(png)));
    EXPECT_TRUE(IsWholeImageFile(trail(jpg)));
    EXPECT_FALSE(IsWholeImageFile(cut(png, 1)));
    EXPECT_FALSE(IsWholeImageFile(cut(png, 12)));              // no IEND
    EXPECT_FALSE(IsWholeImageFile(flip(png, png.size() / 2)));  // a CRC that does not match
    EXPECT_FALSE(IsWholeImageFile(cut(jpg, 2)));                // no end marker
    EXPECT_FALSE(IsWholeImageFile({}));
    EXPECT_FALSE(IsWholeImageFile(std::vector<uint8_t>(100, 0xFF)));
}
