// The start-up floor: a process that only decodes the pictures the main window's first frame shows,
// with the program's own codec, then says so on standard output (bench_startup times it).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/linux/codec_linux.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_startup_floor UIPIC-FOLDER\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // The first frame: the window and its pressed tab, the main page with its pressed selectors and
    // dpi labels, the slider thumb, the language button's face and the double-click test's first frame.
    const char* const files[] = {
        "MainWindow_normal.png", "MainWindow_down.png", "MainControl_normal.png", "MainControl_down.png",
        "Slider_shorter.png", "LanguageButton/LangSelect_ENG_normal.jpg", "DClick_Animation/DoubleClick1.jpg",
    };
    mivo::platform::linux_backend::LinuxImageCodec codec;
    int decoded = 0;
    for (const char* file : files) {
        std::ifstream in(dir / file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!codec.Decode(bytes).IsNull()) ++decoded;
    }
    std::printf("decoded %d\n", decoded);
    std::fflush(stdout);
    return decoded == static_cast<int>(std::size(files)) ? 0 : 1;
}
