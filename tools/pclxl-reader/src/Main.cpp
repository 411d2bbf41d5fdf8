// pclxl-reader FILE: lists the operators of a PCL XL job and what a device
// would refuse in it. Exit status 0 when the stream is accepted, 1 when not,
// 2 when the file cannot be read. --fragment reads a bare run of operators;
// --strict counts warnings as errors.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "PclxlReader.h"

int main(int argc, char** argv)
{
    bool fragment = false;
    bool strict = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--fragment") {
            fragment = true;
        } else if (arg == "--strict") {
            strict = true;
        } else {
            path = argv[i];
        }
    }
    if (path == nullptr) {
        std::cerr << "usage: pclxl-reader [--fragment] [--strict] FILE\n";
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        return 2;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pclxl::Options options;
    options.wholeJob = !fragment;
    options.strict = strict;
    pclxl::Stream stream = pclxl::read(bytes, options);
    if (!stream.jobCommands.empty()) {
        std::cout << "job commands: " << stream.jobCommands.size() << " bytes\n";
    }
    if (!stream.header.empty()) {
        std::cout << "header: " << stream.header;
    }
    for (const pclxl::Operator& op : stream.operators) {
        std::printf("%08zx  ", op.offset);
        std::cout << pclxl::describe(op) << "\n";
    }
    if (!stream.trailer.empty()) {
        std::cout << "trailing job commands: " << stream.trailer.size() << " bytes\n";
    }
    for (const std::string& w : stream.warnings) {
        std::cout << w << "\n";
    }
    for (const std::string& e : stream.errors) {
        std::cout << "error: " << e << "\n";
    }
    return stream.ok() ? 0 : 1;
}
