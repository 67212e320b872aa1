// Shared set-up of the window tests.
#include "app_fixture.h"

#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>

#include "auxiliary/reset_dlg.h"
#include "content/layout.h"
#include "resources/paths.h"

namespace mivo::testing {

// Layout rows are searched first, then both dialog tables. A later match replaces an earlier one,
// so a dialog button wins over a layout row with the same id. Centres use integer halving: a rect
// from (10,20) to (31,41) gives "20 30".
std::string At(int id) {
    const gfx::Rect* rect = nullptr;
    if (const content::ControlRow* row = content::FindControlRow(id)) rect = &row->rect;
    for (std::span<const DialogButton> buttons : {std::span<const DialogButton>(kDeviceCheckButtons),
                                                  std::span<const DialogButton>(kResetButtons)}) {
        for (const DialogButton& b : buttons) {
            if (b.id == id) rect = &b.rect;
        }
    }
    if (!rect) throw std::invalid_argument("no control " + std::to_string(id) + " in the tables");
    return std::to_string((rect->left + rect->right) / 2) + " " + std::to_string((rect->top + rect->bottom) / 2);
}

namespace fs = std::filesystem;

uint32_t SheetColour(const std::string& sheet_file) {
    // Opaque, and different for every name the tests use.
    const uint32_t h = static_cast<uint32_t>(std::hash<std::string>{}(sheet_file));
    return 0xFF000000u | (h & 0x00FFFFFFu);
}

void WritePicture(const fs::path& file, int width, int height, uint32_t argb) {
    // The size is computed in size_t so the product cannot overflow int. Every pixel gets the same
    // premultiplied colour.
    std::vector<gfx::Pixel> pixels(static_cast<size_t>(width) * height, gfx::Premultiply(argb));
    gfx::Image image(width, height, std::move(pixels));
    platform::linux_backend::LinuxImageCodec codec;
    // Only the exact extension ".jpg" selects JPEG at quality 95; every other extension is encoded
    // as PNG.
    const bool jpeg = file.extension() == ".jpg";
    const std::vector<uint8_t> bytes = jpeg ? codec.EncodeJpeg(image, 95) : codec.EncodePng(image);
    // The throw happens before any folder or file is created.
    if (bytes.empty()) throw std::runtime_error("cannot encode " + file.string());
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// The sheets are 4 families × 3 states at 800×500, plus per state LangSelect (100×290) and two
// dialog sheets (400×250), plus the slider: 12 + 9 + 1 = 22.
void EncodeSkinSheets(const fs::path& dir) {
    for (const char* family : {"MainWindow", "MainControl", "AdvancedControl", "UpdateSupport"}) {
        for (const char* state : {"_normal", "_over", "_down"}) {
            const std::string name = std::string(family) + state + ".png";
            WritePicture(dir / name, 800, 500, SheetColour(name));
        }
    }
    for (const char* state : {"_normal", "_over", "_down"}) {
        const std::string lang = std::string("LangSelect") + state + ".png";
        WritePicture(dir / lang, 100, 290, SheetColour(lang));
        for (const char* family : {"DriverReset", "DeviceCheck"}) {
            const std::string name = std::string(family) + state + ".png";
            WritePicture(dir / name, 400, 250, SheetColour(name));
        }
    }
    WritePicture(dir / "Slider_shorter.png", 11, 17, SheetColour("Slider_shorter.png"));
}

}  // namespace

void WriteSkinSheets(const fs::path& module_dir) {
    // Encoding full-size sheets is the slow part of a test's set-up: do it once per process and
    // copy the files afterwards.
    static TempFolder master;
    // Static initialisation runs this once per process, and the master folder lasts until the
    // process exits. The copy overwrites existing files, so calling it again for the same module
    // folder succeeds.
    static const bool encoded = (EncodeSkinSheets(master.path()), true);
    (void)encoded;
    fs::create_directories(module_dir / "UIPIC");
    fs::copy(master.path(), module_dir / "UIPIC", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void WriteLanguageFaces(const fs::path& module_dir, const std::string& code, uint32_t argb) {
    const fs::path dir = module_dir / "UIPIC" / "LanguageButton";
    for (const char* state : {"_normal", "_over", "_down"}) {
        // Each file is named "LangSelect_<code><state>.jpg", so the faces are encoded as JPEG.
        WritePicture(dir / ("LangSelect_" + code + state + ".jpg"), 34, 17, argb);
    }
}

// The sim's services are copied first and then their codec is pointed at codec_. Members are
// destroyed in reverse order, so run_ ends before codec_ and sim_, which its services point at,
// and the temporary folder goes last.
AppEnvironment::AppEnvironment(bool with_skins) : sim_(std::make_unique<platform::sim::SimPlatform>()) {
    if (with_skins) WriteSkinSheets(dir_.path());
    services_ = sim_->services();
    services_.codec = &codec_;
    // One run per test: language, skin sheets, hover flags, dpi answer and sound start anew.
    run_ = std::make_unique<platform::ScopedRun>(services_);
    SetModuleDirOverride(dir_.path());
}

AppEnvironment::~AppEnvironment() = default;

// The whole set is replaced, not merged, so callers should start from services() and change only
// what they add.
void AppEnvironment::Install(const platform::Services& services) {
    services_ = services;
    run_->context().services = services_;
}

}  // namespace mivo::testing
