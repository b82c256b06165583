// When a tone sounds after its call, through SDL's disk driver writing into a FIFO
// that this program reads: each block's arrival is stamped on the monotonic clock, and
// a sample's moment is its block's arrival plus its place in the block. Tones of
// 200 ms at 1000 Hz, first with the device awake (100 ms after the last tone's end),
// then each after it rested through a second and a half of silence, as the machine
// rests it once the speaker has been off a second (the driver's rest, then its wake
// just before the tone). A tone's length is from the moment of its first sample to
// that of its last, in the device's time.
//
//   bench_onset [COUNT]     COUNT tones of each kind (default 8)
//
// Prints the median and the largest onset of each kind, the tones' lengths as played,
// and how often the audio threads woke while the device rested.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/Monotonic.h"
#include "machines/real/audio/Audio.h"

namespace {

constexpr int Rate = 48000;  // the rate the speaker asks for; the disk driver takes it
constexpr std::uint16_t Hertz = 1000;
constexpr std::int64_t ToneMs = 200;
// Quieter than this is silence: a tone's ramp reaches it within its first samples.
constexpr int Threshold = 200;

struct Block {
  std::int64_t arrivalNs;
  std::size_t first;  // index of its first sample
};

std::mutex mutex;
std::vector<Block> blocks;
std::vector<std::int16_t> samples;

std::atomic<bool> done{false};

// Opened for reading and writing: the device's open never waits for a reader, and
// closing and opening it again (a driver that closes at rest) ends nothing here.
void Read(const std::string& fifo) {
  const int fd = open(fifo.c_str(), O_RDWR);
  if (fd < 0) return;
  std::vector<std::int16_t> buffer(1 << 15);
  while (!done) {
    pollfd in{fd, POLLIN, 0};
    if (poll(&in, 1, 50) <= 0) continue;
    const ssize_t got = read(fd, buffer.data(), buffer.size() * sizeof(std::int16_t));
    if (got <= 0) break;
    const std::int64_t now = platform::MonotonicNs();
    std::lock_guard lock(mutex);
    blocks.push_back({now, samples.size()});
    samples.insert(samples.end(), buffer.begin(), buffer.begin() + got / 2);
  }
  close(fd);
}

// The moment sample `index` reached the FIFO's reader.
std::int64_t MomentOf(std::size_t index) {
  auto after = std::upper_bound(blocks.begin(), blocks.end(), index,
                                [](std::size_t i, const Block& b) { return i < b.first; });
  const Block& block = *(after - 1);
  return block.arrivalNs + static_cast<std::int64_t>(index - block.first) * 1000000000 / Rate;
}

// Context switches of the threads whose names start with "SDLAudio".
long AudioThreadSwitches() {
  long total = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string dir = std::string("/proc/self/task/") + entry->d_name;
    std::ifstream comm(dir + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("SDLAudio", 0) != 0) continue;
    std::ifstream status(dir + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.find("ctxt_switches:") != std::string::npos) total += std::atol(line.c_str() + line.find(':') + 1);
    }
  }
  closedir(tasks);
  return total;
}

void SleepMs(std::int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

// The disk driver writes through stdio, which would hand the FIFO 4 KiB at a time
// (43 ms of sound): each write of it goes out at once instead, as a device takes it.
extern "C" std::size_t fwrite(const void* data, std::size_t size, std::size_t count, FILE* file) {
  using Write = std::size_t (*)(const void*, std::size_t, std::size_t, FILE*);
  static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "fwrite"));
  const std::size_t written = real(data, size, count, file);
  std::fflush(file);
  return written;
}

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
  char folder[] = "/tmp/bench_onset.XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string fifo = std::string(folder) + "/sound";
  if (mkfifo(fifo.c_str(), 0600) != 0) return 1;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
  std::thread reader(Read, fifo);

  const platform::SpeakerDriver& driver = platform::audio::SdlSpeaker;
  if (!driver.open()) {
    std::fprintf(stderr, "the disk driver did not open\n");
    return 1;
  }
  SleepMs(2000);  // the stream's clock settles

  // Calls of each tone, in order; true where the device rested before it.
  std::vector<std::int64_t> called;
  std::vector<bool> rested;
  long restSwitches = 0;
  double restSeconds = 0;
  for (int i = 0; i < 2 * count; ++i) {
    const bool rest = i >= count;
    if (rest) {
      SleepMs(200);  // the last tone's end is played (the machine waits a second)
      driver.rest();
      SleepMs(100);  // the device comes to rest
      const long before = AudioThreadSwitches();
      const std::int64_t from = platform::MonotonicNs();
      SleepMs(1400);
      restSwitches += AudioThreadSwitches() - before;
      restSeconds += static_cast<double>(platform::MonotonicNs() - from) * 1e-9;
      driver.wake();
    } else {
      SleepMs(100);
    }
    called.push_back(platform::MonotonicNs());
    rested.push_back(rest);
    driver.tone(Hertz);
    SleepMs(ToneMs);
    driver.off();
  }
  SleepMs(300);
  driver.close();
  done = true;
  reader.join();
  unlink(fifo.c_str());
  rmdir(folder);

  // The tones as played: runs of sound, apart where 5 ms pass in silence.
  struct Run {
    std::size_t first, last;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) < Threshold) continue;
    if (!runs.empty() && i - runs.back().last < static_cast<std::size_t>(Rate / 200)) {
      runs.back().last = i;
    } else {
      runs.push_back({i, i});
    }
  }
  if (runs.size() != called.size()) {
    std::fprintf(stderr, "heard %zu tones, called %zu\n", runs.size(), called.size());
    return 1;
  }
  std::vector<double> onset[2], length[2];
  for (std::size_t i = 0; i < runs.size(); ++i) {
    onset[rested[i]].push_back(static_cast<double>(MomentOf(runs[i].first) - called[i]) * 1e-6);
    length[rested[i]].push_back(static_cast<double>(MomentOf(runs[i].last) - MomentOf(runs[i].first)) * 1e-6 + 1000.0 / Rate);
  }
  const char* kinds[] = {"awake", "after a rest"};
  for (int k = 0; k < 2; ++k) {
    std::printf("onset %s: %.1f ms median, %.1f ms at most; length %.1f ms median (%.1f to %.1f; nominal %lld)\n",
                kinds[k], Median(onset[k]), *std::max_element(onset[k].begin(), onset[k].end()), Median(length[k]),
                *std::min_element(length[k].begin(), length[k].end()),
                *std::max_element(length[k].begin(), length[k].end()), static_cast<long long>(ToneMs));
  }
  std::printf("audio thread wake-ups at rest: %.1f a second\n", static_cast<double>(restSwitches) / restSeconds);
}
