// HandleKey per event. Goal: at most 100 ns median per event in every mode but
// SpecialCharacters (which reseeds from the clock on every event).
#include <benchmark/benchmark.h>

#include "key_handler.h"

namespace {

using vx::TransformMode;

// Does nothing but keep the output alive, so only the decision is measured.
class NullHost final : public vx::KeyHost {
  public:
    vx::PersonalAlphabet personal{};
    std::size_t sentBytes = 0;
    bool IsModifierDown(std::uint32_t) override { return false; }
    void SendKeySequence(std::string_view s) override { sentBytes += s.size(); }
    std::string ReadClipboardText() override { return {}; }
    std::string ReadAutoText() override { return {}; }
    void ToggleActivation() override {}
    std::string ToUpper(std::string_view s) override { return std::string(s); }
    const vx::PersonalAlphabet& Personal() override { return personal; }
    void ReportError(int, const std::string&) noexcept override {}
};

void Run(benchmark::State& st, TransformMode mode, std::uint32_t vk) {
    vx::TransformSettings settings;
    settings.mode = mode;
    settings.repeatVowels = true;
    NullHost host;
    host.personal.fill("xy");
    vx::HandlerState state;
    vx::KeyEvent e;
    e.vkCode = vk;
    for (auto _ : st) {
        bool consumed = vx::HandleKey(e, settings, host, state);
        benchmark::DoNotOptimize(consumed);
    }
    benchmark::DoNotOptimize(host.sentBytes);
}

void BM_PassDigit(benchmark::State& st) {
    Run(st, TransformMode::Haxor, '5');
}
void BM_Letter(benchmark::State& st) {
    Run(st, static_cast<TransformMode>(st.range(0)), 'E');
}
void BM_BinaryKey(benchmark::State& st) {
    Run(st, TransformMode::Binary, 188);
}
void BM_ConsumedComma(benchmark::State& st) {
    Run(st, TransformMode::Haxor, 188);
}

}  // namespace

BENCHMARK(BM_PassDigit);
BENCHMARK(BM_Letter)->DenseRange(1, 11)->ArgName("mode");
BENCHMARK(BM_BinaryKey);
BENCHMARK(BM_ConsumedComma);
