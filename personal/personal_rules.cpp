#include "personal_rules.h"

#include "app_error.h"
#include "settings_keys.h"

namespace vx {

void SavePersonalAlphabet(SettingsStore& store, const std::array<std::string, 26>& texts,
                          PersonalAlphabet& live) {
    // Letter by letter, so that a failure leaves the store and the live alphabet agreeing.
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
        const std::string key = PersonalKey(i);
        WriteNamedSetting(store, key, texts[i]);
        live[i] = ReadNamedSetting(store, key, kPersonalPlaceholder);
    }
}

std::array<std::string, 26> ReadPersonalTexts(TolerantReader& stored) {
    std::array<std::string, 26> texts;
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
        texts[i] = stored.Text(PersonalKey(i), kPersonalPlaceholder);
    return texts;
}

PersonalAlphabet ReadPersonalAlphabetTolerant(SettingsStore& store,
                                              std::vector<std::string>& failures) {
    // A hand-edited value of the wrong type: this letter types the placeholder until the user
    // saves it in the editor, which overwrites it with text.
    TolerantReader stored(store);
    const std::array<std::string, 26> texts = ReadPersonalTexts(stored);
    PersonalAlphabet alphabet;
    for (std::size_t i = 0; i < texts.size(); ++i) alphabet[static_cast<int>(i)] = texts[i];
    for (const AppError& e : stored.Faults())
        failures.push_back(ErrorBoxText(e.number(), e.what()));
    return alphabet;
}

}  // namespace vx
