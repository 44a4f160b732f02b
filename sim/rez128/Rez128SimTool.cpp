#include "sim/rez128/Rez128SimTool.h"

#include <cstdio>

// The REZ 128 is reached through the FTDI library, not through a serial
// port, so another process cannot stand in for it the way a pseudo-terminal
// stands in for the REZ 500. Its simulator runs inside the program; this
// command says how to get there.
int RunRez128Sim(int, char**)
{
    std::printf(
        "The simulated REZ 128 runs inside the program, not as a separate process:\n"
        "the program reaches a REZ 128 through the FTDI USB library, which another\n"
        "process cannot stand in for.\n"
        "\n"
        "Start the program with the simulated logger:\n"
        "    REZ_SIMULATE=rez128 varomet\n"
        "or with both simulated loggers:\n"
        "    REZ_SIMULATE=rez500,rez128 varomet\n"
        "\n"
        "The simulated REZ 128 (serial SIM12801, description \"ZA REZ 128\") starts\n"
        "stopped, holding one day of temperature and humidity readings at 1-minute\n"
        "intervals that ended an hour before the program started. It answers at the\n"
        "real line rate, so a download takes about as long as with a real logger.\n");
    return 0;
}
