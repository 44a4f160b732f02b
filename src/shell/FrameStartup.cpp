#include "shell/FrameStartup.h"

namespace shell {

std::string StepLabel(const StartupStep& step)
{
    return std::to_string(step.number) + " " + step.what;
}

StartupResult RunStartup(const std::vector<StartupStep>& steps)
{
    StartupResult result;
    for (const StartupStep& step : steps) {
        if (!step.Runs()) {
            if (!step.pendingOn.empty())
                result.pending.push_back(StepLabel(step) + ": " + step.pendingOn);
            continue;
        }
        result.ran.push_back(StepLabel(step));
        if (const std::optional<int> exitCode = step.run()) {
            result.endProcess = true;
            result.exitCode = *exitCode;
            break;
        }
    }
    return result;
}

} // namespace shell
