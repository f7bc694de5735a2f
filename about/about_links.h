// The about window's texts that need no window: its title from the version numbers, and the
// addresses its links open.
#pragma once

#include <string>
#include <string_view>

namespace vx {

// The program's version as its version resource gives it.
struct VersionNumbers {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned revision = 0;
};

// lblTitle: "Vexaglyph v.1.1.46" for version 1, 1, 46.
std::string AboutTitleText(const VersionNumbers& version);

// The window's caption (never displayed): message 129 followed directly by the program's name.
std::string AboutCaptionText(std::string_view message129);

inline constexpr std::string_view kMakerSite = "https://vexaglyph.example/";
inline constexpr std::string_view kMakerEmail = "talvoren@vexaglyph.example";
inline constexpr std::string_view kLicenceDeed =
    "https://creativecommons.org/licenses/by-nc-nd/4.0/deed.es";

// The maker's page of this program in a language: site + "Vexaglyph-" + code + ".htm".
std::string ProductPageAddress(std::string_view languageCode);
// The maker's donation page.
std::string DonationPageAddress();

// Percent-encodes UTF-8 text for a URI component: every byte but the unreserved characters
// (letters, digits, "-", ".", "_", "~") becomes "%XX" with capital hex digits.
std::string PercentEncode(std::string_view text);

// mailto:ADDRESS?subject=...&body=... with subject and body percent-encoded, so that a blank,
// an "&" or a "?" inside a translated text neither cuts nor garbles the mail.
std::string MailtoAddress(std::string_view address, std::string_view subject,
                          std::string_view body);

// The e-mail link of the about window: subject message 130, a blank and the program's name;
// body message 131.
std::string AboutMailto(std::string_view message130, std::string_view message131);

}  // namespace vx
