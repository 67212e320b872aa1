// Skin sheets: the 22 sheet files loaded once into a cache of the run, and the table of image
// numbers with the sheet and rectangle each one is cut from.
#include "resources/skin.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "resources/image_io.h"
#include "platform/image_codec.h"
#include "platform/platform.h"
#include "resources/paths.h"

namespace mivo {

namespace {

constexpr std::array<const char*, 22> kSheetFiles = {
    "MainWindow_normal.png",      "MainWindow_over.png",      "MainWindow_down.png",
    "MainControl_normal.png",     "MainControl_over.png",     "MainControl_down.png",
    "AdvancedControl_normal.png", "AdvancedControl_over.png", "AdvancedControl_down.png",
    "UpdateSupport_normal.png",   "UpdateSupport_over.png",   "UpdateSupport_down.png",
    "Slider_shorter.png",         "LangSelect_normal.png",    "LangSelect_over.png",
    "LangSelect_down.png",        "DriverReset_normal.png",   "DriverReset_over.png",
    "DriverReset_down.png",       "DeviceCheck_normal.png",   "DeviceCheck_over.png",
    "DeviceCheck_down.png",
};

// Index of the normal sheet of each family (the over and down sheets follow it).
enum Sheet : int {
    kMainWindow = 0,
    kMainControl = 3,
    kMainControlDown = 5,
    kAdvancedControl = 6,
    kUpdateSupport = 9,
    kSlider = 12,
    kLangSelect = 13,
    kDriverReset = 16,
    kDeviceCheck = 19,
};

struct Row {
    int sheet = -1;       // -1: unassigned number
    bool family = false;  // the sheet follows the state (sheet + state)
    bool whole = false;   // a copy of the whole sheet
    int x = 0, y = 0, w = 0, h = 0;
};

constexpr int kLastNumber = 86;

constexpr Row Fixed(int sheet, int x, int y, int w, int h) { return {sheet, false, false, x, y, w, h}; }
constexpr Row Family(int sheet, int x, int y, int w, int h) { return {sheet, true, false, x, y, w, h}; }
constexpr Row Whole(int sheet) { return {sheet, false, true}; }

constexpr std::array<Row, kLastNumber + 1> MakeTable() {
    std::array<Row, kLastNumber + 1> t{};
    t[0] = Whole(kMainWindow);
    t[1] = Whole(kSlider);
    t[2] = Family(kMainWindow, 748, 7, 22, 21);
    t[3] = Family(kMainWindow, 769, 6, 29, 22);
    t[4] = Family(kMainWindow, 4, 86, 162, 34);
    t[5] = Family(kMainWindow, 165, 86, 157, 34);
    t[6] = Family(kMainWindow, 324, 86, 159, 34);
    t[7] = Family(kMainWindow, 584, 455, 59, 35);
    t[8] = Family(kMainWindow, 642, 455, 72, 35);
    t[9] = Family(kMainWindow, 712, 455, 84, 33);
    t[10] = Family(kMainWindow, 11, 462, 34, 17);
    // The page backgrounds always come from the normal sheets.
    t[11] = Fixed(kMainControl, 4, 115, 790, 330);
    t[12] = Fixed(kAdvancedControl, 4, 115, 790, 330);
    t[13] = Fixed(kUpdateSupport, 4, 115, 790, 330);
    t[14] = Family(kMainControl, 453, 183, 234, 17);
    t[15] = Family(kMainControl, 39, 271, 209, 23);
    t[16] = Family(kMainControl, 39, 383, 209, 19);
    t[17] = Family(kMainControl, 416, 179, 22, 19);
    t[18] = Family(kMainControl, 418, 213, 185, 21);
    t[19] = Family(kMainControl, 416, 335, 61, 20);
    t[20] = Family(kMainControl, 480, 335, 61, 20);
    t[21] = Family(kMainControl, 544, 335, 62, 20);
    t[22] = Family(kMainControl, 609, 335, 67, 20);
    // The dpi labels 23-29 always come from the pressed sheet of the main settings page.
    constexpr int kDpiX[7] = {28, 81, 130, 183, 234, 286, 337};
    constexpr int kDpiW[7] = {28, 27, 33, 34, 33, 34, 35};
    for (int i = 0; i < 7; ++i) {
        t[23 + i] = Fixed(kMainControlDown, kDpiX[i], 193, kDpiW[i], 18);
        t[30 + i] = Family(kMainControl, kDpiX[i], 161, kDpiW[i], 32);
    }
    t[37] = Family(kMainControl, 25, 293, 179, 20);
    t[38] = Family(kMainControl, 217, 293, 147, 20);
    t[40] = Family(kMainControl, 678, 396, 96, 26);
    t[41] = Family(kMainControl, 727, 150, 25, 14);
    t[42] = Family(kMainControl, 727, 205, 25, 22);
    t[43] = Family(kAdvancedControl, 569, 402, 101, 21);
    t[44] = Family(kAdvancedControl, 673, 402, 97, 21);
    t[45] = Family(kAdvancedControl, 24, 402, 101, 21);
    t[46] = Family(kAdvancedControl, 150, 402, 85, 21);
    t[47] = Family(kAdvancedControl, 274, 402, 134, 21);
    t[50] = Family(kAdvancedControl, 437, 166, 159, 23);
    for (int n = 51; n <= 55; ++n) t[n] = Family(kAdvancedControl, 437, 189 + 24 * (n - 51), 159, 24);
    t[56] = Family(kUpdateSupport, 27, 208, 199, 34);
    t[57] = Family(kUpdateSupport, 418, 208, 179, 34);
    t[58] = Family(kUpdateSupport, 27, 393, 85, 19);
    t[59] = Family(kUpdateSupport, 417, 341, 83, 19);
    t[60] = Family(kUpdateSupport, 417, 393, 87, 19);
    // The first language row is one pixel higher than the others.
    t[62] = Family(kLangSelect, 0, 0, 100, 17);
    for (int n = 63; n <= 79; ++n) t[n] = Family(kLangSelect, 0, 17 + 16 * (n - 63), 100, 16);
    t[80] = Whole(kDriverReset);
    t[81] = Family(kDriverReset, 73, 200, 56, 25);
    t[82] = Family(kDriverReset, 136, 200, 97, 25);
    t[83] = Family(kDriverReset, 273, 3, 28, 21);
    t[84] = Whole(kDeviceCheck);
    t[85] = Family(kDeviceCheck, 273, 3, 28, 21);
    t[86] = Family(kDeviceCheck, 125, 114, 55, 22);
    return t;
}

constexpr std::array<Row, kLastNumber + 1> kTable = MakeTable();

// How many image numbers each sheet gives a picture for: once all of them have been cut, the cache
// lets the sheet go.
constexpr std::array<int, kSheetFiles.size()> CountRects() {
    std::array<int, kSheetFiles.size()> n{};
    for (const Row& row : kTable) {
        if (row.sheet < 0) continue;
        for (int state = 0; state < (row.family ? 3 : 1); ++state) ++n[static_cast<size_t>(row.sheet + state)];
    }
    return n;
}
constexpr std::array<int, kSheetFiles.size()> kRectsOfSheet = CountRects();

// Each sheet may take an equal share of one batch's decoded budget, as when all 22 were one batch.
constexpr int64_t kSheetMaxPixels =
    kMaxBatchBytes / static_cast<int64_t>(sizeof(gfx::Pixel)) / static_cast<int64_t>(kSheetFiles.size());

class SheetSource;

// A sheet decoded ahead from the same bytes, if any (see DecodeAhead).
std::optional<gfx::Image> TakeDecodedAhead(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// A cut not made yet: its pixels come from the sheet when the first cut of the sheet is drawn.
struct PendingCut final : gfx::PixelSource {
    std::shared_ptr<SheetSource> sheet;
    gfx::Rect area;
    std::vector<gfx::Pixel> pixels;
    bool made = false;
    std::vector<gfx::Pixel> Make(bool last_user) override;
};

// Fills the pending cuts of a sheet from its rows as they are decoded.
struct CutSink final : platform::RowSink {
    explicit CutSink(std::vector<std::shared_ptr<PendingCut>> c) : cuts(std::move(c)) {}
    bool Begin(int width, int height) override {
        for (const std::shared_ptr<PendingCut>& cut : cuts) {
            const gfx::Rect& a = cut->area;
            if (a.left < 0 || a.top < 0 || a.right > width || a.bottom > height) return false;
        }
        for (const std::shared_ptr<PendingCut>& cut : cuts)
            cut->pixels.assign(static_cast<size_t>(cut->area.Width()) * cut->area.Height(), 0u);
        return true;
    }
    void Row(int y, std::span<const gfx::Pixel> row) override {
        for (const std::shared_ptr<PendingCut>& cut : cuts) {
            const gfx::Rect& a = cut->area;
            if (y < a.top || y >= a.bottom) continue;
            std::copy(row.begin() + a.left, row.begin() + a.right,
                      cut->pixels.begin() + static_cast<std::ptrdiff_t>(y - a.top) * a.Width());
        }
    }
    std::vector<std::shared_ptr<PendingCut>> cuts;
};

// One sheet file, read and checked when the first picture is cut from it (a window's background,
// a whole copy, included: its size is the file's), and decoded when the first of its pictures is
// drawn, which makes every picture cut from it so far at once. A sheet is never held whole: the
// pictures are filled from its rows as they are decoded. Only a tiny sheet is kept decoded while
// the cache holds it, for the cuts to come.
class SheetSource {
public:
    SheetSource(std::filesystem::path path, std::vector<uint8_t> bytes, gfx::Size size)
        : path_(std::move(path)), bytes_(std::move(bytes)), size_(size) {}

    gfx::Size Size() const { return size_; }
    bool Failed() const { return failed_; }
    const gfx::Image* Decoded() const { return decoded_ ? &*decoded_ : nullptr; }

    void Decode() {
        if (failed_ || decoded_) return;  // a kept sheet makes its cuts at once, when they are asked for
        std::vector<std::shared_ptr<PendingCut>> cuts;
        for (const std::weak_ptr<PendingCut>& weak : pending_) {
            if (std::shared_ptr<PendingCut> cut = weak.lock()) cuts.push_back(std::move(cut));
        }
        pending_.clear();
        std::optional<gfx::Image> ahead = TakeDecodedAhead(path_, bytes_);
        const bool kept = in_cache_ && Small();
        if (!ahead && !kept) {
            // Only cuts are wanted: they are filled as the rows come, and the sheet is never whole.
            CutSink sink(std::move(cuts));
            failed_ = !DecodeImageRows(bytes_, kSheetMaxPixels, sink);
            cuts = std::move(sink.cuts);
        } else {
            gfx::Image image = ahead ? std::move(*ahead) : DecodeImage(bytes_, kSheetMaxPixels);
            failed_ = image.IsNull();
            if (!failed_) {
                for (const std::shared_ptr<PendingCut>& cut : cuts) cut->pixels = image.Cut(cut->area).ReleasePixels();
            }
            if (kept && !failed_) decoded_ = std::move(image);
        }
        // A file that passed its checks yet does not decode: its cuts stay transparent.
        if (failed_) platform::Report("skin.sheet-missing", path_.string());
        for (const std::shared_ptr<PendingCut>& cut : cuts) {
            if (failed_) std::vector<gfx::Pixel>().swap(cut->pixels);
            cut->made = true;
        }
        // The file is kept for cuts still to come while the cache holds the sheet.
        if (failed_ || !in_cache_) std::vector<uint8_t>().swap(bytes_);
    }

    void AddPending(const std::shared_ptr<PendingCut>& cut) { pending_.push_back(cut); }

    // Every rectangle of the sheet has been cut: no new cut will ask for the decoded sheet.
    void LeaveCache() {
        in_cache_ = false;
        decoded_.reset();
        if (pending_.empty()) std::vector<uint8_t>().swap(bytes_);
    }

    // A sheet this small (the slider thumb, cut once per slider) costs less kept than decoded again.
    bool Small() const { return int64_t{size_.cx} * size_.cy * int64_t{sizeof(gfx::Pixel)} <= (64 << 10); }

private:
    std::filesystem::path path_;
    std::vector<uint8_t> bytes_;  // the file, while a decode may still be needed
    gfx::Size size_;
    bool failed_ = false;
    bool in_cache_ = true;
    std::optional<gfx::Image> decoded_;
    std::vector<std::weak_ptr<PendingCut>> pending_;
};

std::vector<gfx::Pixel> PendingCut::Make(bool last_user) {
    if (!made) {
        const std::shared_ptr<SheetSource> hold = sheet;  // Decode may be the sheet's last use
        hold->Decode();
    }
    sheet.reset();
    return last_user ? std::move(pixels) : pixels;
}

// Sheets decoded ahead on a helper thread while the window is being built. The helper reads each
// file itself and only decodes: whatever a sheet's file holds is still read, checked and reported
// where it always is, and a decoded sheet is used only when the file read then holds the same
// bytes. A sheet the helper has not started when it is wanted is decoded where it is wanted.
class DecodeAhead {
public:
    ~DecodeAhead() {
        if (worker_.joinable()) worker_.join();
    }

    // Starts the helper once per run; later calls do nothing.
    void Start(std::vector<std::filesystem::path> files, platform::ImageCodec* codec) {
        if (started_ || !codec || files.empty()) return;
        started_ = true;
        jobs_.resize(files.size());
        for (size_t i = 0; i < files.size(); ++i) jobs_[i].file = std::move(files[i]);
        try {
            worker_ = std::thread([this, codec] { Run(codec); });
        } catch (const std::system_error&) {
            // No thread to be had: every sheet is decoded where it is wanted, as without a helper.
            std::lock_guard lock(mutex_);
            for (Job& job : jobs_) job.state = State::kTaken;
        }
    }

    // Until the helper has been through every sheet it was given.
    void Finish() {
        if (worker_.joinable()) worker_.join();
    }

    // The sheet decoded from `bytes`, read from `file`: taken from the helper (waiting while it is
    // decoding that sheet), or nothing, to be decoded here.
    std::optional<gfx::Image> Take(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
        std::unique_lock lock(mutex_);
        for (Job& job : jobs_) {
            if (job.file != file || job.state == State::kTaken) continue;
            if (job.state == State::kWaiting) {  // not started: the helper leaves it
                job.state = State::kTaken;
                return std::nullopt;
            }
            done_.wait(lock, [&] { return job.state == State::kDone; });
            job.state = State::kTaken;
            std::optional<gfx::Image> image;
            if (!job.image.IsNull() && std::equal(bytes.begin(), bytes.end(), job.bytes.begin(), job.bytes.end()))
                image = std::move(job.image);
            job.image = {};
            std::vector<uint8_t>().swap(job.bytes);
            return image;
        }
        return std::nullopt;
    }

private:
    enum class State { kWaiting, kRunning, kDone, kTaken };
    struct Job {
        std::filesystem::path file;
        State state = State::kWaiting;
        std::vector<uint8_t> bytes;
        gfx::Image image;
    };

    void Run(platform::ImageCodec* codec) {
        for (Job& job : jobs_) {
            {
                std::lock_guard lock(mutex_);
                if (job.state != State::kWaiting) continue;
                job.state = State::kRunning;
            }
            std::vector<uint8_t> bytes = ReadFileBytes(job.file);
            gfx::Image image = DecodeImage(codec, bytes, kSheetMaxPixels);
            {
                std::lock_guard lock(mutex_);
                job.bytes = std::move(bytes);
                job.image = std::move(image);
                job.state = State::kDone;
            }
            done_.notify_all();
        }
    }

    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<Job> jobs_;  // fixed once the helper starts
    std::thread worker_;     // last: started once everything above exists
};

// The sheet cache of a run: each sheet is opened when the first picture is cut from it; a sheet
// that fails to open stays missing for the rest of the run; a sheet whose every rectangle has been
// cut is let go (a later cut opens it again).
struct SheetCache {
    enum class State { kClosed, kOpen, kMissing };
    std::array<State, kSheetFiles.size()> state{};
    std::array<std::shared_ptr<SheetSource>, kSheetFiles.size()> sheets;
    std::array<std::bitset<kLastNumber + 1>, kSheetFiles.size()> cut;
    DecodeAhead ahead;  // last: its helper is joined before the sheets go
};

SheetCache& Cache() { return platform::CurrentRun().State<SheetCache>(); }

std::optional<gfx::Image> TakeDecodedAhead(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    return Cache().ahead.Take(file, bytes);
}

// The sheet of picture `number` in `state`, or -1.
int SheetOf(int number, int state) {
    if (number < 0 || number > kLastNumber) return -1;
    const Row& row = kTable[static_cast<size_t>(number)];
    if (row.sheet < 0) return -1;
    if (!row.family) return row.sheet;
    return state >= 0 && state <= 2 ? row.sheet + state : -1;
}

// The sheet, opened now when it was not; null when it is missing.
SheetSource* OpenSheet(size_t sheet) {
    SheetCache& cache = Cache();
    if (cache.state[sheet] == SheetCache::State::kOpen) return cache.sheets[sheet].get();
    if (cache.state[sheet] == SheetCache::State::kMissing) return nullptr;
    const std::filesystem::path path = GetModuleDir() / "UIPIC" / kSheetFiles[sheet];
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    const std::optional<gfx::Size> size = DeclaredImageSize(bytes);
    const bool whole = size && size->cx > 0 && size->cy > 0 && IsWholeImageFile(bytes);
    if (whole && (size->cx > platform::kMaxPictureSide || size->cy > platform::kMaxPictureSide ||
                  int64_t{size->cx} * size->cy > kSheetMaxPixels)) {
        platform::Report("image.too-large",
                         path.string() + " " + std::to_string(size->cx) + "x" + std::to_string(size->cy));
    } else if (whole) {
        cache.state[sheet] = SheetCache::State::kOpen;
        cache.sheets[sheet] = std::make_shared<SheetSource>(path, std::move(bytes), *size);
        cache.cut[sheet].reset();
        return cache.sheets[sheet].get();
    }
    cache.state[sheet] = SheetCache::State::kMissing;
    platform::Report("skin.sheet-missing", path.string());
    return nullptr;
}

void MarkCut(size_t sheet, int number) {
    SheetCache& cache = Cache();
    cache.cut[sheet].set(static_cast<size_t>(number));
    if (static_cast<int>(cache.cut[sheet].count()) < kRectsOfSheet[sheet]) return;
    if (cache.sheets[sheet]->Small()) return;
    cache.sheets[sheet]->LeaveCache();
    cache.sheets[sheet].reset();
    cache.state[sheet] = SheetCache::State::kClosed;
}

// The picture file behind a deferred loose picture, decoded when the picture is first drawn.
struct FileSource final : gfx::PixelSource {
    std::vector<uint8_t> bytes;
    int64_t max_pixels = 0;
    std::vector<gfx::Pixel> Make(bool) override { return DecodeImage(bytes, max_pixels).ReleasePixels(); }
};

// LoadImageFile without the report: a picture refused for its size leaves "<path> <w>x<h>" in
// `too_large` for the caller to report.
gfx::ImagePtr LoadBounded(const std::filesystem::path& path, int64_t max_pixels, std::string& too_large) {
    if (path.empty()) return nullptr;
    // The bytes are read whole and the file closed before decoding.
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    const std::optional<gfx::Size> declared = DeclaredImageSize(bytes);
    max_pixels = std::min(max_pixels, kMaxPicturePixels);
    if (declared && (declared->cx > platform::kMaxPictureSide || declared->cy > platform::kMaxPictureSide ||
                     int64_t{declared->cx} * declared->cy > max_pixels)) {
        too_large = path.string() + " " + std::to_string(declared->cx) + "x" + std::to_string(declared->cy);
        return nullptr;
    }
    gfx::Image image = DecodeImage(bytes, max_pixels);
    if (image.IsNull()) return nullptr;
    return std::make_unique<gfx::Image>(std::move(image));
}

}  // namespace

bool IsImageFile(const std::filesystem::path& path) { return LoadImageFile(path) != nullptr; }

gfx::ImagePtr LoadImageFile(const std::filesystem::path& path, int64_t max_pixels) {
    std::string too_large;
    gfx::ImagePtr image = LoadBounded(path, max_pixels, too_large);
    if (!too_large.empty()) platform::Report("image.too-large", too_large);
    return image;
}

std::vector<gfx::ImagePtr> LoadImageFiles(std::span<const std::filesystem::path> paths) {
    std::vector<gfx::ImagePtr> images(paths.size());
    if (paths.empty()) return images;
    // An equal share of the budget for every picture, decided before any is decoded: the batch
    // never holds more than the budget, whenever its pictures are drawn.
    const int64_t share = std::min(kMaxPicturePixels, kMaxBatchBytes / static_cast<int64_t>(sizeof(gfx::Pixel)) /
                                                          static_cast<int64_t>(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i) {
        auto source = std::make_shared<FileSource>();
        source->bytes = ReadFileBytes(paths[i]);
        source->max_pixels = share;
        const std::optional<gfx::Size> size = DeclaredImageSize(source->bytes);
        if (!size || size->cx <= 0 || size->cy <= 0 || !IsWholeImageFile(source->bytes)) continue;
        if (size->cx > platform::kMaxPictureSide || size->cy > platform::kMaxPictureSide ||
            int64_t{size->cx} * size->cy > share) {
            platform::Report("image.too-large",
                             paths[i].string() + " " + std::to_string(size->cx) + "x" + std::to_string(size->cy));
            continue;
        }
        gfx::Image image = gfx::Image::Deferred(size->cx, size->cy, std::move(source));
        images[i] = std::make_unique<gfx::Image>(std::move(image));
    }
    return images;
}

void DecodeSkinSheetsAhead(std::span<const SkinPicture> pictures) {
    std::vector<std::filesystem::path> files;
    for (const SkinPicture& picture : pictures) {
        const int sheet = SheetOf(picture.number, picture.state);
        if (sheet < 0) continue;
        std::filesystem::path file = GetModuleDir() / "UIPIC" / kSheetFiles[static_cast<size_t>(sheet)];
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(std::move(file));
    }
    Cache().ahead.Start(std::move(files), platform::Current().codec);
}

void FinishDecodingSkinSheetsAhead() { Cache().ahead.Finish(); }

gfx::ImagePtr GetSkinImage(int number, int state) {
    if (number < 0 || number > kLastNumber) return nullptr;
    const Row& row = kTable[static_cast<size_t>(number)];
    if (row.sheet < 0) return nullptr;
    int index = row.sheet;
    if (row.family) {
        if (state < 0 || state > 2) return nullptr;
        index += state;
    }
    const size_t sheet = static_cast<size_t>(index);
    SheetSource* source = OpenSheet(sheet);
    if (!source) return nullptr;
    const gfx::Size size = source->Size();
    const gfx::Rect area = row.whole ? gfx::Rect{0, 0, size.cx, size.cy}
                                     : gfx::Rect{row.x, row.y, row.x + row.w, row.y + row.h};
    if (area.left < 0 || area.top < 0 || area.right > size.cx || area.bottom > size.cy) return nullptr;
    if (source->Failed()) return nullptr;
    gfx::Image out;
    if (const gfx::Image* decoded = source->Decoded()) {
        out = row.whole ? decoded->Copy() : decoded->Cut(area);
    } else {
        auto cut = std::make_shared<PendingCut>();
        cut->sheet = Cache().sheets[sheet];
        cut->area = area;
        source->AddPending(cut);
        out = gfx::Image::Deferred(area.Width(), area.Height(), std::move(cut));
    }
    MarkCut(sheet, number);
    if (out.IsNull()) return nullptr;
    return std::make_unique<gfx::Image>(std::move(out));
}

}  // namespace mivo
