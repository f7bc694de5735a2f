// A recording KeyHost for the handler's tests.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app_error.h"
#include "key_handler.h"
#include "text_box.h"
#include "utf8.h"

namespace vx::test {

class FakeHost : public KeyHost {
  public:
    std::set<std::uint32_t> held;             // modifier keys reported as held
    std::vector<std::uint32_t> modifierAsks;  // every IsModifierDown question, in order
    std::vector<std::string> sent;            // every SendKeySequence text
    std::string clipboard;
    std::string autoText = kDefaultAutoText;
    PersonalAlphabet personal{};
    int toggles = 0;
    int failSendAfter = -1;  // throw on the send with this index
    bool passwordFocus = false;
    int passwordAsks = 0;
    std::vector<std::pair<int, std::string>> errors;
    std::optional<std::uint32_t> codeBeforeCaret;  // TakeBackCode's answer

    bool IsModifierDown(std::uint32_t vk) override {
        modifierAsks.push_back(vk);
        return held.count(vk) != 0;
    }
    void SendKeySequence(std::string_view notation) override {
        if (failSendAfter == static_cast<int>(sent.size()))
            throw AppError(kErrKeyboardOutput, "sender refused");
        sent.emplace_back(notation);
    }
    std::string ReadClipboardText() override { return clipboard; }
    std::string ReadAutoText() override { return autoText; }
    void ToggleActivation() override { ++toggles; }
    std::vector<int> modeSteps;  // every StepMode
    void StepMode(int step) override { modeSteps.push_back(step); }
    std::string ToUpper(std::string_view text) override { return UpperCaseSimple(text); }
    const PersonalAlphabet& Personal() override { return personal; }
    bool FocusInPasswordBox() override {
        ++passwordAsks;
        return passwordFocus;
    }
    std::optional<std::uint32_t> TakeBackCode() override { return codeBeforeCaret; }
    void ReportError(int number, const std::string& d) noexcept override {
        errors.emplace_back(number, d);
    }

    std::string AllSent() const {
        std::string all;
        for (const auto& s : sent) all += s;
        return all;
    }
};

// Scripted uniform numbers; records how often the generator was reseeded.
class ScriptedRandom final : public RandomSource {
  public:
    std::vector<double> values;
    std::size_t next = 0;
    int reseeds = 0;
    void Reseed() noexcept override { ++reseeds; }
    double Next() noexcept override { return next < values.size() ? values[next++] : 0.0; }
};

inline KeyEvent Down(std::uint32_t vk, std::uint32_t flags = 0) {
    KeyEvent e;
    e.vkCode = vk;
    e.flags = flags;
    return e;
}

}  // namespace vx::test
