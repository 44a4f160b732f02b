#pragma once
// "rez-sim rez500 [options]": serves a simulated REZ 500 for a person.

#include <string>

#include "sim/rez500/Rez500Session.h"

int RunRez500Sim(int argc, char** argv);

namespace rez500sim {

enum class ParseOutcome { Run, Help, Error };

// The options of "rez-sim rez500" (argv[0] is "rez500"); the same text
// always gives the same simulated logger (with --start and no recording).
ParseOutcome ParseRez500SimArgs(int argc, char** argv, Rez500SimOptions& options, std::string& error);
std::string Rez500SimUsage();

} // namespace rez500sim
