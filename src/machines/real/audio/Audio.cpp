#include "machines/real/audio/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "devices/Monotonic.h"
#include "machines/real/audio/SquareSynth.h"
#include "machines/real/audio/StreamClock.h"
#include "machines/real/sdl/Sdl.h"

namespace platform::audio {
namespace {

constexpr int WantedRate = 48000;
// 8 ms a callback: a tone starts some 20 ms after its call, and a sound server on a
// busy machine does not run dry (at 5 ms it did, now and then).
constexpr Uint16 WantedSamples = 384;
// A stalled device must not let the queue grow without end: past this the oldest
// events are dropped (the newest say what the speaker does now).
constexpr std::size_t MaxQueued = 1024;
// How long the program waits for the sound library to open the device, and to close
// it. A sound server that stopped answering holds the library's calls for ever: past
// these the device is given up (the run goes on silent, or ends without closing it).
constexpr std::chrono::milliseconds OpenBound{200};
constexpr std::chrono::milliseconds CloseBound{50};

struct Event {
  std::int64_t atNs;
  std::uint16_t hertz;
};

// What the program thread and the audio callback share. The program thread only
// queues events and sets flags; everything after the queue belongs to the callback.
class Speaker {
 public:
  explicit Speaker(int sampleRate) : synth_(sampleRate), clock_(sampleRate) {
    taken_.reserve(MaxQueued);
  }

  void Queue(std::uint16_t hertz) {
    const Event event{MonotonicNs(), hertz};
    std::lock_guard lock(mutex_);
    if (queue_.size() >= MaxQueued) queue_.pop_front();
    queue_.push_back(event);
  }

  // Called while the device is paused, before any callback runs.
  void SetRate(int sampleRate) {
    if (sampleRate == synth_.SampleRate()) return;
    synth_ = SquareSynth(sampleRate);
    clock_ = StreamClock(sampleRate);
  }

  // The audio callback reads it on its own thread.
  void SetSuspended(bool suspended) { suspended_.store(suspended, std::memory_order_release); }

  // At rest the callback holds its thread (and the device's) until woken: nothing
  // wakes while nothing sounds. Waking lets it go at once.
  void SetResting(bool resting) {
    {
      std::lock_guard lock(mutex_);
      resting_ = resting;
    }
    if (!resting) woken_.notify_one();
  }

  // From now on the callback never holds its thread: the device can be closed.
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    woken_.notify_one();
  }

  static void SDLCALL Callback(void* self, Uint8* stream, int bytes) {
    static_cast<Speaker*>(self)->Fill(reinterpret_cast<std::int16_t*>(stream),
                                      static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
  }

 private:
  void Fill(std::int16_t* out, std::size_t count) {
    bool suspended = false;
    {
      std::unique_lock lock(mutex_);
      if (resting_ && !released_) {
        woken_.wait(lock, [this] { return !resting_ || released_; });
        // The stream stood still while wall time went on.
        clock_.Restart();
      }
      suspended = suspended_.load(std::memory_order_acquire);
      if (!suspended) {
        taken_.assign(queue_.begin(), queue_.end());
        queue_.clear();
      }
    }
    if (suspended) {
      // The stream stands still: the tone resumes where it was, and the clock
      // anchors afresh on resuming.
      std::fill(out, out + count, std::int16_t{0});
      clock_.Restart();
      return;
    }
    clock_.Tick(synth_.Position(), count, MonotonicNs());
    for (const Event& event : taken_) synth_.Schedule(clock_.PositionOf(event.atNs), event.hertz);
    taken_.clear();
    synth_.Render(out, count);
  }

  std::mutex mutex_;
  std::condition_variable woken_;
  std::deque<Event> queue_;
  bool resting_ = false;
  bool released_ = false;
  std::atomic<bool> suspended_{false};
  static_assert(std::atomic<bool>::is_always_lock_free);

  SquareSynth synth_;
  StreamClock clock_;
  std::vector<Event> taken_;
};

// Runs `job` on a thread of its own and waits up to `bound` for it. False when it has
// not come back by then: it goes on alone, and `late` runs on its thread after it
// (the program has given up on what it made).
bool RunWithin(std::chrono::milliseconds bound, std::function<void()> job, std::function<void()> late = {}) {
  struct Run {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool givenUp = false;
  };
  auto run = std::make_shared<Run>();
  try {
    std::thread([run, job = std::move(job), late = std::move(late)] {
      job();
      std::unique_lock lock(run->mutex);
      run->done = true;
      run->finished.notify_one();
      if (run->givenUp && late) {
        lock.unlock();
        late();
      }
    }).detach();
  } catch (const std::system_error&) {
    return false;  // no thread to be had: no device either
  }
  std::unique_lock lock(run->mutex);
  if (run->finished.wait_for(lock, bound, [&run] { return run->done; })) return true;
  run->givenUp = true;
  return false;
}

// Opens the device for `on`, paused, and sets its rate; 0 when there is none.
SDL_AudioDeviceID OpenDevice(Speaker& on) {
  SDL_AudioSpec want{};
  want.freq = WantedRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = WantedSamples;
  want.callback = Speaker::Callback;
  want.userdata = &on;
  SDL_AudioSpec have{};
  SDL_AudioDeviceID opened = 0;
  {
    sdl::QuietStderr quiet;
    opened = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  }
  // The device opens paused: no callback runs before the rate is set.
  if (opened != 0) on.SetRate(have.freq);
  return opened;
}

void CloseDevice(SDL_AudioDeviceID device) {
  sdl::QuietStderr quiet;
  SDL_CloseAudioDevice(device);  // waits for the callback to finish
}

// A device (0 until it opens) and the speaker that feeds it; shared with the threads
// that open and close the device, which may outlive a wait.
struct Device {
  std::shared_ptr<Speaker> speaker = std::make_shared<Speaker>(WantedRate);
  SDL_AudioDeviceID device = 0;
};

// The device open, or nullptr.
std::shared_ptr<Device> open;

}  // namespace

bool Open() {
  if (open) return true;
  auto opening = std::make_shared<Device>();
  const bool answered = RunWithin(
      OpenBound,
      [opening] {
        if (!sdl::Start(SDL_INIT_AUDIO)) return;
        opening->device = OpenDevice(*opening->speaker);
        if (opening->device != 0) SDL_PauseAudioDevice(opening->device, 0);
      },
      [opening] {
        if (opening->device != 0) CloseDevice(opening->device);
      });
  if (!answered) {
    sdl::Abandon();
    return false;
  }
  if (opening->device == 0) {
    sdl::Stop(SDL_INIT_AUDIO);
    return false;
  }
  open = std::move(opening);
  return true;
}

void Tone(std::uint16_t hertz) { open->speaker->Queue(hertz); }

void Off() { open->speaker->Queue(0); }

void Suspend() { open->speaker->SetSuspended(true); }

void Resume() { open->speaker->SetSuspended(false); }

void Rest() { open->speaker->SetResting(true); }

void Wake() { open->speaker->SetResting(false); }

void Close() {
  if (!open) return;
  open->speaker->Release();
  if (RunWithin(CloseBound, [closing = open] { CloseDevice(closing->device); })) {
    sdl::Stop(SDL_INIT_AUDIO);
  } else {
    sdl::Abandon();
  }
  open.reset();
}

}  // namespace platform::audio
