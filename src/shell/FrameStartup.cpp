/*
 * Runs each start-up row in table order, listing absent rows with their part, until a row returns
 * an exit code.
 */
#include "shell/FrameStartup.h"

namespace shell {

StartupResult RunStartup(const std::vector<StartupStep>& steps)
{
    StartupResult result;
    for (const StartupStep& step : steps) {
        if (!step.Runs()) {
            if (!step.absentPart.empty())
                result.absent.push_back(step.what + ": " + step.absentPart);
            continue;
        }
        // A row is listed as run before it runs, so the row that ends the process is the last one
        // in ran.
        result.ran.push_back(step.what);
        if (const std::optional<int> exitCode = step.run()) {
            result.endProcess = true;
            result.exitCode = *exitCode;
            break;
        }
    }
    return result;
}

} // namespace shell
