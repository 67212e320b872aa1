// The click sound through ALSA: its "null" device for a device that plays, an unknown name for none.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/linux/sound_alsa.h"
#include "platform/platform.h"
#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"
#include "support/memory_bound.h"
#include "support/scratch_dir.h"

namespace mivo::platform::linux_backend {
namespace {

using namespace std::chrono_literals;

// A mono 16-bit file of `ms` milliseconds at 8 kHz.
std::string Wave(int ms) {
    auto put = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const uint32_t data = 8000u * 2 * ms / 1000;
    std::string f = "RIFF";
    put(f, 36 + data, 4);
    f += "WAVEfmt ";
    put(f, 16, 4);
    for (auto [v, n] : {std::pair{1u, 2}, {1u, 2}, {8000u, 4}, {16000u, 4}, {2u, 2}, {16u, 2}}) put(f, v, n);
    f += "data";
    put(f, data, 4);
    f.append(data, '\x10');
    return f;
}

struct AlsaSoundTest : ::testing::Test {
    AlsaSoundTest() {
        services.clock = &clock;
        services.diagnostics = &log;
        test::WriteBytes(long_wav, Wave(2000));
        test::WriteBytes(click_wav, Wave(30));
    }
    test::ScratchDir dir;
    std::filesystem::path long_wav = dir.path() / "long.wav";
    std::filesystem::path click_wav = dir.path() / "click.wav";
    sim::SimClock clock;
    sim::EventLog log{clock};
    Services services;
};

TEST_F(AlsaSoundTest, NullDevicePlaysAndTheNextSoundStopsTheLast) {
    ScopedRun run(services);
    auto sound = OpenAlsaSound("null");
    ASSERT_TRUE(sound->Play(click_wav));
    ASSERT_TRUE(sound->WaitIdle(5s));
    EXPECT_EQ(sound->Interrupted(), 0);
    ASSERT_TRUE(sound->Play(long_wav));
    ASSERT_TRUE(sound->Play(click_wav));
    ASSERT_TRUE(sound->WaitIdle(5s));
    ASSERT_TRUE(sound->Play(long_wav));
    sound->Stop();
    ASSERT_TRUE(sound->WaitIdle(5s));
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    ASSERT_TRUE(sound->Play(long_wav));
    sound.reset();  // ends mid-sound: stops it and joins the thread
}

TEST_F(AlsaSoundTest, NoDeviceMeansNoSoundAndOneLogLine) {
    ScopedRun run(services);
    auto sound = OpenAlsaSound("mivo_no_such_device");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(sound->Play(click_wav));
        ASSERT_TRUE(sound->WaitIdle(5s));
    }
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines("sound.no-device").size(), 1u);
    EXPECT_EQ(sound->Interrupted(), 0);
}

// No thread for the sound (too little address space left for a thread's stack): no sound service,
// and the program goes on.
TEST_F(AlsaSoundTest, NoThreadMeansNoSoundService) {
    if (test::kAddressSanitizer) GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
    EXPECT_TRUE(test::RunsWithinMemory(2u << 20, 20, [&] {
        test::ThreadsExhausted no_threads;
        ScopedRun run(services);
        return no_threads.Exhausted() && OpenAlsaSound("null") == nullptr;
    }));
}

}  // namespace
}  // namespace mivo::platform::linux_backend
