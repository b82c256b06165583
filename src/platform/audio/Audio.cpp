#include "platform/audio/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Monotonic.h"
#include "platform/audio/SquareSynth.h"
#include "platform/audio/StreamClock.h"
#include "platform/window/Sdl.h"

namespace platform::audio {
namespace {

constexpr int WantedRate = 48000;
// 8 ms a callback: a tone starts some 20 ms after its call, and a sound server on a
// busy machine does not run dry (at 5 ms it did, now and then).
constexpr Uint16 WantedSamples = 384;
// A stalled device must not let the queue grow without end: past this the oldest
// events are dropped (the newest say what the speaker does now).
constexpr std::size_t MaxQueued = 1024;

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

SDL_AudioDeviceID device = 0;
std::shared_ptr<Speaker> speaker;

}  // namespace

bool Open() {
  if (speaker) return true;
  if (!sdl::Start(SDL_INIT_AUDIO)) return false;
  auto made = std::make_shared<Speaker>(WantedRate);
  device = OpenDevice(*made);
  if (device == 0) {
    sdl::Stop(SDL_INIT_AUDIO);
    return false;
  }
  speaker = std::move(made);
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void Tone(std::uint16_t hertz) { speaker->Queue(hertz); }

void Off() { speaker->Queue(0); }

void Suspend() { speaker->SetSuspended(true); }

void Resume() { speaker->SetSuspended(false); }

void Rest() { speaker->SetResting(true); }

void Wake() { speaker->SetResting(false); }

void Close() {
  if (!speaker) return;
  speaker->Release();
  CloseDevice(device);
  device = 0;
  speaker.reset();
  sdl::Stop(SDL_INIT_AUDIO);
}

}  // namespace platform::audio
