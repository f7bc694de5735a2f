// The pass path of HandleKey must not touch the heap: it runs for every key of the desktop.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "fake_host.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// These replace the global forms: malloc and free are their matched pair, which GCC cannot see
// once it inlines one into a test's new expression (-Os does).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace vx {
namespace {

// A host whose calls allocate nothing, so the count is the handler's own.
class QuietHost final : public KeyHost {
  public:
    PersonalAlphabet personal{};
    bool IsModifierDown(std::uint32_t) override { return false; }
    void SendKeySequence(std::string_view) override {}
    std::string ReadClipboardText() override { return {}; }
    std::string ReadAutoText() override { return {}; }
    void ToggleActivation() override {}
    std::string ToUpper(std::string_view) override { return {}; }
    const PersonalAlphabet& Personal() override { return personal; }
    void ReportError(int, const std::string&) noexcept override {}
};

TEST(Allocation, PassPathAndFixedOutputsAllocateNothing) {
    TransformSettings settings;
    QuietHost host;
    HandlerState state;
    struct Case {
        TransformMode mode;
        std::uint32_t vk;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {TransformMode::Haxor, '5', 0},               // a digit passes
        {TransformMode::Haxor, 'A', kFlagUp},         // a release passes
        {TransformMode::Binary, 'A', kFlagInjected},  // our own output passes
        {TransformMode::Haxor, 'A', 0},               // fixed letter output
        {TransformMode::AlternatingCase, 'E', 0},     // composed letter output
        {TransformMode::SpecialCharacters, 'O', 0},   // drawn output
        {TransformMode::Binary, 'Q', 0},              // code output
        {TransformMode::Hexadecimal, vk::kBack, 0},
        {TransformMode::Rot13, vk::kSpace, 0},
    };
    for (const Case& c : cases) {
        settings.mode = c.mode;
        KeyEvent e;
        e.vkCode = c.vk;
        e.flags = c.flags;
        const long before = g_allocations.load();
        HandleKey(e, settings, host, state);
        EXPECT_EQ(g_allocations.load() - before, 0) << static_cast<int>(c.mode) << " vk " << c.vk;
    }
}

}  // namespace
}  // namespace vx
