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

std::array<std::string, 26> ReadPersonalTexts(SettingsStore& store) {
    std::array<std::string, 26> texts;
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
        texts[i] = ReadNamedSetting(store, PersonalKey(i), kPersonalPlaceholder);
    return texts;
}

PersonalAlphabet ReadPersonalAlphabetTolerant(SettingsStore& store,
                                              std::vector<std::string>& failures) {
    PersonalAlphabet alphabet;
    for (int i = 0; i < static_cast<int>(alphabet.size()); ++i) {
        const std::string key = PersonalKey(i);
        try {
            alphabet[i] = ReadNamedSetting(store, key, kPersonalPlaceholder);
        } catch (const AppError& e) {
            // A hand-edited value of the wrong type: this letter types the placeholder until the
            // user saves it in the editor, which overwrites it with text.
            alphabet[i] = kPersonalPlaceholder;
            failures.push_back(ErrorBoxText(e.number(), e.what()));
        }
    }
    return alphabet;
}

}  // namespace vx
