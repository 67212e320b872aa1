// The threaded sound service against a sink of the test's own, and the WAV reading it relies on.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"
#include "platform/sound_player.h"
#include "platform/wave.h"

namespace mivo::platform {
namespace {

using namespace std::chrono_literals;

void Put(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A RIFF WAVE file: a "fmt " chunk (PCM unless `tag` says otherwise), an odd-sized chunk the
// reader must skip with its pad byte, and `frames` frames of data.
std::string WaveFile(uint16_t channels, uint32_t rate, uint16_t bits, size_t frames, uint16_t tag = 1) {
    std::string fmt;
    Put(fmt, tag, 2);
    Put(fmt, channels, 2);
    Put(fmt, rate, 4);
    Put(fmt, rate * channels * bits / 8, 4);
    Put(fmt, channels * bits / 8, 2);
    Put(fmt, bits, 2);
    std::string body = "WAVE";
    body += "fmt ";
    Put(body, static_cast<uint32_t>(fmt.size()), 4);
    body += fmt;
    body += "LIST";
    Put(body, 3, 4);
    body += "abc";
    body += '\0';  // pad
    body += "data";
    const size_t bytes = frames * channels * bits / 8;
    Put(body, static_cast<uint32_t>(bytes), 4);
    for (size_t i = 0; i < bytes; ++i) body += static_cast<char>(i * 7);
    std::string file = "RIFF";
    Put(file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

TEST(Wave, ReadsPcmAndRefusesTheRest) {
    const std::string good = WaveFile(2, 44100, 16, 100);
    const auto wave = ParseWave(good);
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->format, (WaveFormat{2, 44100, 16}));
    EXPECT_EQ(wave->samples, good.substr(good.size() - 400));

    // A data chunk that claims more than the file holds keeps the whole frames that are there.
    const auto cut = ParseWave(good.substr(0, good.size() - 3));
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->samples.size(), 396u);

    std::string huge_chunk = good;
    huge_chunk.replace(40, 4, std::string("\xFF\xFF\xFF\xFF", 4));  // the LIST chunk's size
    const struct {
        const char* what;
        std::string file;
    } refused[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
        {"float samples", WaveFile(1, 8000, 32, 10, 3)},
        {"no channels", WaveFile(0, 8000, 16, 10)},
        {"nine channels", WaveFile(9, 8000, 16, 10)},
        {"rate too low", WaveFile(1, 999, 16, 10)},
        {"12-bit", WaveFile(1, 8000, 12, 10)},
        {"no samples", WaveFile(1, 8000, 16, 0)},
        {"header only", good.substr(0, 12)},
        {"a chunk longer than the file before the data", huge_chunk},
        {"extensible format too short to name its encoding", WaveFile(1, 8000, 16, 10, 0xFFFE)},
    };
    for (const auto& c : refused) EXPECT_FALSE(ParseWave(c.file).has_value()) << c.what;

    // The extensible format names PCM in the first two bytes of its sub-format.
    std::string extensible = WaveFile(2, 48000, 16, 4, 0xFFFE);
    std::string tail;
    Put(tail, 22, 2);  // extension size
    Put(tail, 16, 2);  // valid bits
    Put(tail, 3, 4);   // channel mask
    Put(tail, 1, 2);   // sub-format: PCM
    tail.append(14, '\0');
    extensible.replace(16, 4, std::string("\x28\0\0\0", 4));  // "fmt " is 40 bytes now
    extensible.insert(36, tail);
    const auto ext = ParseWave(extensible);
    ASSERT_TRUE(ext.has_value());
    EXPECT_EQ(ext->format, (WaveFormat{2, 48000, 16}));
    EXPECT_EQ(ext->samples.size(), 16u);
}

// A sink that plays in something like real time (a short sleep a slice) and records what it was
// asked to do, as "open <rate>", "write <frames>", "drop", "close"; a device that is not there
// refuses every open.
class FakeSink final : public PcmSink {
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wrote;
        std::vector<std::string> calls;
        size_t frames_written = 0;
        bool present = true;
        bool hold = false;        // while set, a write waits: a device that does not take the sound
        bool held = false;        // a write is waiting on `hold`
    };
    explicit FakeSink(Shared& shared) : s_(shared) {}
    bool Open(const WaveFormat& format) override {
        std::lock_guard lock(s_.mutex);
        s_.calls.push_back("open " + std::to_string(format.rate));
        return s_.present;
    }
    long Write(const char*, size_t frames) override {
        std::this_thread::sleep_for(2ms);
        std::unique_lock lock(s_.mutex);
        s_.held = s_.hold;
        s_.wrote.notify_all();
        s_.wrote.wait(lock, [&] { return !s_.hold; });
        s_.calls.push_back("write " + std::to_string(frames));
        s_.frames_written += frames;
        s_.wrote.notify_all();
        return static_cast<long>(frames);
    }
    int PendingMs() override { return 1; }
    void Drop() override { Record("drop"); }
    void Close() override { Record("close"); }

private:
    void Record(const char* call) {
        std::lock_guard lock(s_.mutex);
        s_.calls.push_back(call);
    }
    Shared& s_;
};

class SoundPlayerTest : public ::testing::Test {
protected:
    SoundPlayerTest() {
        services.clock = &clock;
        services.diagnostics = &log;
    }
    // Files are names in `files`, read from memory.
    std::unique_ptr<ThreadedSoundService> Service() {
        return std::make_unique<ThreadedSoundService>(std::make_unique<FakeSink>(shared),
                                                      [this](const std::filesystem::path& p) -> std::optional<std::string> {
                                                          const auto it = files.find(p.string());
                                                          if (it == files.end()) return std::nullopt;
                                                          return it->second;
                                                      });
    }
    std::vector<std::string> Calls() {
        std::lock_guard lock(shared.mutex);
        return shared.calls;
    }

    FakeSink::Shared shared;
    std::map<std::string, std::string> files{{"long.wav", WaveFile(1, 8000, 16, 8000)},  // 1 s: 50 slices
                                             {"click.wav", WaveFile(1, 11025, 8, 441)},   // 40 ms: 2 slices
                                             {"text.wav", "not a sound"}};
    sim::SimClock clock;
    sim::EventLog log{clock};
    Services services;
};

TEST_F(SoundPlayerTest, PlaysOnItsThreadAndANewSoundStopsTheOldOne) {
    ScopedRun run(services);
    auto service = Service();
    ASSERT_TRUE(service->Play("click.wav"));
    ASSERT_TRUE(service->WaitIdle(5s));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"open 11025", "write 220", "write 220", "write 1", "close"}));

    shared.calls.clear();
    shared.hold = true;
    ASSERT_TRUE(service->Play("long.wav"));
    {
        // The device holds the first slice, and the caller is not held with it.
        std::unique_lock lock(shared.mutex);
        ASSERT_TRUE(shared.wrote.wait_for(lock, 5s, [&] { return shared.held; }));
        shared.hold = false;
        shared.wrote.notify_all();
        ASSERT_TRUE(shared.wrote.wait_for(lock, 5s, [&] { return shared.frames_written > 440 + 160 * 3; }));
    }
    ASSERT_TRUE(service->Play("click.wav"));
    ASSERT_TRUE(service->WaitIdle(5s));
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(service->Interrupted(), 1);
    // The long sound was cut short by a drop before the click opened the device again.
    const auto second_open = std::find(calls.begin() + 1, calls.end(), "open 11025");
    ASSERT_NE(second_open, calls.end());
    EXPECT_EQ(calls.front(), "open 8000");
    EXPECT_EQ(*(second_open - 2), "drop");
    EXPECT_EQ(*(second_open - 1), "close");
    const long long long_writes = std::count_if(calls.begin(), second_open, [](const std::string& c) { return c == "write 160"; });
    EXPECT_LT(long_writes, 50);
    EXPECT_EQ(std::vector<std::string>(second_open, calls.end()),
              (std::vector<std::string>{"open 11025", "write 220", "write 220", "write 1", "close"}));

    // Stop cuts a sound short too; a file that is no sound stops the current one and says false.
    shared.calls.clear();
    ASSERT_TRUE(service->Play("long.wav"));
    service->Stop();
    ASSERT_TRUE(service->WaitIdle(5s));
    ASSERT_TRUE(service->Play("long.wav"));
    EXPECT_FALSE(service->Play("text.wav"));
    EXPECT_FALSE(service->Play("missing.wav"));
    ASSERT_TRUE(service->WaitIdle(5s));
    // Every long sound that reached the device was dropped before its end.
    const std::vector<std::string> cut = Calls();
    EXPECT_EQ(std::count(cut.begin(), cut.end(), std::string("open 8000")), std::count(cut.begin(), cut.end(), std::string("drop")));
    EXPECT_LT(std::count(cut.begin(), cut.end(), std::string("write 160")), 50);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SoundPlayerTest, NoDeviceIsNoSoundAndOneLogLine) {
    shared.present = false;
    ScopedRun run(services);
    auto service = Service();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(service->Play("click.wav"));  // the call does not fail: the sound is just not heard
        ASSERT_TRUE(service->WaitIdle(5s));
    }
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("open 11025")), 4);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("write"); }), 0);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines("sound.no-device").size(), 1u);
}

TEST_F(SoundPlayerTest, EndingTheServiceMidSoundStopsItAndJoins) {
    auto service = Service();
    ASSERT_TRUE(service->Play("long.wav"));
    {
        std::unique_lock lock(shared.mutex);
        ASSERT_TRUE(shared.wrote.wait_for(lock, 5s, [&] { return shared.frames_written > 0; }));
    }
    service.reset();  // joins: the calls below are final
    const std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 2], "drop");
    EXPECT_EQ(calls.back(), "close");
    EXPECT_LT(std::count(calls.begin(), calls.end(), std::string("write 160")), 50);
}

}  // namespace
}  // namespace mivo::platform
