#include <iostream>
#include <string>
#include <vector>

#include "preview_cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return vx::RunPreview(args, std::cin, std::cout, std::cerr, true);
}
