// Start with Windows as the preferences save and the main window's load use it: the per-user Run
// value, registered or removed, with what really happened reported back.
#pragma once

#include <string>

#include "preferences_rules.h"

namespace vx::win {

class RegistryRunRegistration final : public RunRegistration {
  public:
    RunRegistrationResult Apply(bool wanted, const std::string& data) override;
};

// The folder of an executable's path (no trailing separator).
std::string ProgramFolder(const std::string& exePath);

}  // namespace vx::win
