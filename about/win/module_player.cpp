#include "module_player.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app_error.h"
#include "win_util.h"
#include "worker_thread.h"
#include "xm_player.h"

namespace vx::win {
namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 2048;  // about 46 ms a buffer
constexpr int kBufferCount = 4;
constexpr DWORD kWakeMs = 200;  // the worker looks at its orders at least this often

constexpr WaveOutCalls kSystemCalls{
    &waveOutGetNumDevs, &waveOutOpen,  &waveOutPrepareHeader,   &waveOutWrite, &waveOutPause,
    &waveOutRestart,    &waveOutReset, &waveOutUnprepareHeader, &waveOutClose};
std::atomic<const WaveOutCalls*> g_calls{&kSystemCalls};

// One playback, shared by the user-interface thread (which only gives orders) and its worker
// (which owns the device): the worker keeps it alive for as long as it runs.
class Playback {
  public:
    explicit Playback(xm::Module module)
        : player_(std::move(module), kRate), event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
        for (auto& b : buffers_) b.assign(2 * kBufferFrames, 0);
    }
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    bool Usable() const noexcept { return static_cast<bool>(event_); }
    bool Failed() const noexcept { return failed_; }

    // Orders from the user-interface thread: they only set a flag and wake the worker.
    void Stop() noexcept { Order(stop_, true); }
    void SetPaused(bool paused) noexcept { Order(paused_, paused); }

    // The worker: opens the device, keeps its buffers filled, obeys the orders, closes it.
    void Run() noexcept {
        const WaveOutCalls& calls = *g_calls.load();
        HWAVEOUT device = nullptr;
        const bool opened = !stop_ && calls.numDevs() > 0 && Open(calls, device);
        if (!opened) {
            failed_ = true;
            return;
        }
        bool paused = false;
        while (!stop_) {
            if (paused != paused_) {
                paused = paused_;
                paused ? calls.pause(device) : calls.restart(device);
            }
            if (!Refill(calls, device)) {
                failed_ = true;  // the device went away: the music ends quietly
                break;
            }
            WaitForSingleObject(event_.Get(), kWakeMs);
        }
        calls.reset(device);
        for (WAVEHDR& h : headers_)
            if (h.dwFlags & WHDR_PREPARED) calls.unprepare(device, &h, sizeof h);
        calls.close(device);
    }

  private:
    void Order(std::atomic<bool>& flag, bool value) noexcept {
        flag = value;
        SetEvent(event_.Get());
    }

    bool Open(const WaveOutCalls& calls, HWAVEOUT& device) noexcept {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = kRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = kRate * 4;
        if (calls.open(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event_.Get()), 0,
                       CALLBACK_EVENT) != MMSYSERR_NOERROR)
            return false;
        for (int i = 0; i < kBufferCount; ++i) {
            WAVEHDR& h = headers_[static_cast<std::size_t>(i)];
            h.lpData = reinterpret_cast<LPSTR>(buffers_[static_cast<std::size_t>(i)].data());
            h.dwBufferLength = static_cast<DWORD>(2 * kBufferFrames * sizeof(int16_t));
            if (calls.prepare(device, &h, sizeof h) != MMSYSERR_NOERROR) {
                for (WAVEHDR& p : headers_)
                    if (p.dwFlags & WHDR_PREPARED) calls.unprepare(device, &p, sizeof p);
                calls.close(device);
                return false;
            }
            h.dwFlags |= WHDR_DONE;  // free to fill
        }
        return true;
    }

    // Refills every buffer the device has finished with; false when the device refuses one.
    bool Refill(const WaveOutCalls& calls, HWAVEOUT device) noexcept {
        for (WAVEHDR& h : headers_) {
            if (stop_ || !(h.dwFlags & WHDR_DONE)) continue;
            auto* data = reinterpret_cast<int16_t*>(h.lpData);
            player_.Render(std::span<int16_t>(data, 2 * kBufferFrames));
            h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
            if (calls.write(device, &h, sizeof h) != MMSYSERR_NOERROR) {
                h.dwFlags |= WHDR_DONE;
                return false;
            }
        }
        return true;
    }

    xm::Player player_;
    OwnedHandle event_;
    std::array<std::vector<int16_t>, kBufferCount> buffers_;
    std::array<WAVEHDR, kBufferCount> headers_{};
    std::atomic<bool> stop_{false}, paused_{false}, failed_{false};
};

// The current playback and its worker. A function-local static: at the program's end it is
// destroyed before the list of released workers, into which it releases its worker.
struct Current {
    std::shared_ptr<Playback> playback;
    WorkerThread worker;

    void Stop() noexcept {
        if (playback) playback->Stop();
        playback.reset();
        worker.Release();  // no wait here: the worker closes the device and ends by itself
    }
    ~Current() { Stop(); }
};

Current& Now() {
    static Current current;
    return current;
}

}  // namespace

bool IsMusicAvailable() noexcept {
    return g_calls.load()->numDevs() > 0;
}

std::span<const uint8_t> ModuleResource(int resourceId) {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(self, MAKEINTRESOURCEW(resourceId), RT_RCDATA);
    HGLOBAL loaded = info ? LoadResource(self, info) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        throw AppError(kErrBadModule,
                       "Music module: resource " + std::to_string(resourceId) + " is missing");
    }
    return {static_cast<const uint8_t*>(data), SizeofResource(self, info)};
}

bool PlayModule(int resourceId, int /*reserved1*/, int /*reserved2*/) {
    Current& c = Now();
    c.Stop();
    if (resourceId == 0) return false;
    auto playback = std::make_shared<Playback>(xm::Parse(ModuleResource(resourceId)));
    if (!playback->Usable()) return false;
    WorkerThread worker([playback] { playback->Run(); });
    if (!worker.Started()) return false;
    c.playback = std::move(playback);
    c.worker = std::move(worker);
    return true;
}

void StopModule() noexcept {
    Now().Stop();
}

void PauseModule() noexcept {
    if (Now().playback) Now().playback->SetPaused(true);
}

void ResumeModule() noexcept {
    if (Now().playback) Now().playback->SetPaused(false);
}

bool IsModulePlaying() noexcept {
    return Now().playback && !Now().playback->Failed();
}

void SetWaveOutCalls(const WaveOutCalls* calls) noexcept {
    g_calls = calls ? calls : &kSystemCalls;
}

}  // namespace vx::win
