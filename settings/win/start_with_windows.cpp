#include "start_with_windows.h"

#include "run_registration.h"

namespace vx::win {

RunRegistrationResult RegistryRunRegistration::Apply(bool wanted, const std::string& data) {
    const long status = wanted ? WriteRunValue(data) : DeleteRunValue();
    RunRegistrationResult result;
    if (status == 0) {
        result.registered = wanted;
        return result;
    }
    // Whatever the attempt left behind is the truth the settings record.
    result.registered = ReadRunValue().has_value();
    result.failure = (wanted ? "Vexaglyph could not be set to start with Windows: "
                             : "Vexaglyph could not stop starting with Windows: ") +
                     SystemErrorText(status);
    return result;
}

std::string ProgramFolder(const std::string& exePath) {
    const auto slash = exePath.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : exePath.substr(0, slash);
}

}  // namespace vx::win
