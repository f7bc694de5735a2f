#include "about_links.h"

namespace vx {

namespace {
constexpr std::string_view kProgramName = "Vexaglyph";
}

std::string AboutTitleText(const VersionNumbers& version) {
    return std::string(kProgramName) + " v." + std::to_string(version.major) + "." +
           std::to_string(version.minor) + "." + std::to_string(version.revision);
}

std::string AboutCaptionText(std::string_view message129) {
    return std::string(message129) + std::string(kProgramName);
}

std::string ProductPageAddress(std::string_view languageCode) {
    return std::string(kMakerSite) + std::string(kProgramName) + "-" + std::string(languageCode) +
           ".htm";
}

std::string DonationPageAddress() {
    return std::string(kMakerSite) + "Donar.htm";
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string MailtoAddress(std::string_view address, std::string_view subject,
                          std::string_view body) {
    return "mailto:" + std::string(address) + "?subject=" + PercentEncode(subject) +
           "&body=" + PercentEncode(body);
}

// Message 130 carries its own trailing blank ("About the Software "); one more blank separates
// it from the name, as the mail has always read.
std::string AboutMailto(std::string_view message130, std::string_view message131) {
    return MailtoAddress(kMakerEmail, std::string(message130) + " " + std::string(kProgramName),
                         message131);
}

}  // namespace vx
