// The personal alphabet's storage rules: the editor's load and OK, and the start-up's reading of
// the 26 letters, which does not let one unreadable letter lose the others.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "key_event.h"
#include "settings_keys.h"
#include "settings_store.h"

namespace vx {

// frmPersonal's OK: for i = 0..25 writes "Personal" + i = texts[i] as it stands, then sets
// live[i] to the stored text read back (default kPersonalPlaceholder). A failing write or read
// throws AppError naming the key; the letters before it are written and refreshed, the later
// ones untouched.
void SavePersonalAlphabet(SettingsStore& store, const std::array<std::string, 26>& texts,
                          PersonalAlphabet& live);

// frmPersonal's load: each box's stored text, default kPersonalPlaceholder. A letter that cannot
// be read shows the placeholder and is kept among `stored`'s faults (naming its key); the other
// letters are read as usual.
std::array<std::string, 26> ReadPersonalTexts(TolerantReader& stored);

// The start-up's read: a letter whose stored value cannot be read gets the placeholder and one
// text for the user in `failures` (naming its key); the other letters are read as usual.
PersonalAlphabet ReadPersonalAlphabetTolerant(SettingsStore& store,
                                              std::vector<std::string>& failures);

}  // namespace vx
