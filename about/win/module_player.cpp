#include "module_player.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app_error.h"
#include "win_util.h"
#include "xm_player.h"

namespace vx::win {
namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 2048;  // about 46 ms a buffer
constexpr int kBufferCount = 4;

using OwnedWaveOut = Owned<HWAVEOUT, [](HWAVEOUT h) { waveOutClose(h); }>;

// One playback: the device, its buffers, and the worker that keeps them filled.
class WavePlayback {
  public:
    // Opens the default device; nullptr when it cannot be opened.
    static std::unique_ptr<WavePlayback> Start(xm::Module module) {
        auto p = std::unique_ptr<WavePlayback>(new WavePlayback(std::move(module)));
        if (!p->event_) return nullptr;
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = kRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = kRate * 4;
        HWAVEOUT device = nullptr;
        if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(p->event_.Get()),
                        0, CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            return nullptr;
        }
        p->device_.Reset(device);
        for (int i = 0; i < kBufferCount; ++i) {
            WAVEHDR& h = p->headers_[i];
            h.lpData = reinterpret_cast<LPSTR>(p->buffers_[i].data());
            h.dwBufferLength = static_cast<DWORD>(p->buffers_[i].size() * sizeof(int16_t));
            if (waveOutPrepareHeader(device, &h, sizeof h) != MMSYSERR_NOERROR) return nullptr;
            h.dwFlags |= WHDR_DONE;  // free to fill
        }
        p->worker_ = std::thread([raw = p.get()] { raw->Run(); });
        return p;
    }

    ~WavePlayback() {
        stop_ = true;
        if (event_) SetEvent(event_.Get());
        if (worker_.joinable()) worker_.join();
        if (device_) {
            waveOutReset(device_.Get());
            for (WAVEHDR& h : headers_) {
                if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device_.Get(), &h, sizeof h);
            }
        }
    }
    WavePlayback(const WavePlayback&) = delete;
    WavePlayback& operator=(const WavePlayback&) = delete;

    void Pause() noexcept { waveOutPause(device_.Get()); }
    void Resume() noexcept { waveOutRestart(device_.Get()); }

  private:
    explicit WavePlayback(xm::Module module)
        : player_(std::move(module), kRate), event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
        for (auto& b : buffers_) b.assign(2 * kBufferFrames, 0);
    }

    // Worker: refills every buffer the device has finished with, until asked to stop.
    void Run() noexcept {
        while (!stop_) {
            for (WAVEHDR& h : headers_) {
                if (stop_ || !(h.dwFlags & WHDR_DONE)) continue;
                auto* data = reinterpret_cast<int16_t*>(h.lpData);
                player_.Render(std::span<int16_t>(data, 2 * kBufferFrames));
                h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
                if (waveOutWrite(device_.Get(), &h, sizeof h) != MMSYSERR_NOERROR) {
                    h.dwFlags |= WHDR_DONE;
                    return;  // the device went away: the music ends quietly
                }
            }
            WaitForSingleObject(event_.Get(), 200);
        }
    }

    xm::Player player_;
    OwnedHandle event_;
    OwnedWaveOut device_;
    std::array<std::vector<int16_t>, kBufferCount> buffers_;
    std::array<WAVEHDR, kBufferCount> headers_{};
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

std::unique_ptr<WavePlayback>& Current() {
    static std::unique_ptr<WavePlayback> playback;
    return playback;
}

}  // namespace

bool IsMusicAvailable() noexcept {
    return waveOutGetNumDevs() > 0;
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
    Current().reset();
    if (resourceId == 0 || !IsMusicAvailable()) return false;
    Current() = WavePlayback::Start(xm::Parse(ModuleResource(resourceId)));
    return Current() != nullptr;
}

void PauseModule() noexcept {
    if (Current()) Current()->Pause();
}

void ResumeModule() noexcept {
    if (Current()) Current()->Resume();
}

bool IsModulePlaying() noexcept {
    return Current() != nullptr;
}

}  // namespace vx::win
