/*
 * Hands the arguments after the program name to RunSim and exits with its status.
 */
#include <iostream>

#include "sim/SimCommand.h"

int main(int argc, char* argv[]) { return RunSim({argv + 1, argv + argc}, std::cout, std::cerr); }
