// varomet: the desktop program for the REZ 128 and REZ 500 data loggers.

#include "program/Program.h"

int main(int argc, char* argv[])
{
    return program::Main(argc, argv);
}
