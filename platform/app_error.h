// The program's run-time failure: an error number and a description, shown by the common error
// box as "number - description" under the title "ERROR!". The numbers are listed in README.md.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

// Error numbers used across the program.
enum ErrorNumber : int {
    kErrTypeMismatch = 13,           // a stored text does not convert to the number expected
    kErrBadKeySequence = 1001,       // a key-sequence text breaks the notation's rules
    kErrKeyboardOutput = 1002,       // the system refused the synthetic keystrokes
    kErrClipboard = 1003,            // the clipboard could not be read
    kErrSettingsStore = 1004,        // the settings store could not be read or written
    kErrWindowPlacement = 1005,      // a window could not be placed
    kErrMissingMessage = 1006,       // the message table has no text for an identifier
    kErrKeyboardHook = 1007,         // the keyboard hook could not be installed again
    kErrKeystrokesSwallowed = 1008,  // another program's hook swallows our keystrokes
    kErrBadModule = 1010,            // the music module is malformed or cannot be loaded
    kErrUnexpected = 1099,           // anything else
};

class AppError : public std::runtime_error {
  public:
    AppError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int number() const noexcept { return number_; }

  private:
    int number_;
};

// The text of the common error box: number first, then " - " and the description.
inline std::string ErrorBoxText(int number, const std::string& description) {
    return std::to_string(number) + " - " + description;
}

inline constexpr const char* kErrorBoxTitle = "ERROR!";

// A stored value (or a piece of one) as an error text quotes it: in double quotes, and past
// kQuotedValueLimit characters cut there and ended by "\u2026", so that a hand-edited value of any
// length still gives a readable box.
inline constexpr std::size_t kQuotedValueLimit = 60;
std::string QuoteStoredValue(std::string_view value);

// What a guard reports for the exception being handled: an AppError's own number and
// description; any other exception's text (or `otherText` when it has none) under `otherNumber`.
// Call it only inside a catch block.
struct ErrorReport {
    int number;
    std::string description;
};

inline ErrorReport CurrentErrorReport(int otherNumber, const char* otherText) {
    try {
        throw;
    } catch (const AppError& e) {
        return {e.number(), e.what()};
    } catch (const std::exception& e) {
        return {otherNumber, e.what()};
    } catch (...) {
        return {otherNumber, otherText};
    }
}

}  // namespace vx
