// A stand-in for the Gaussian executable in the tests: writes each of its
// arguments on one line of the file named by ZIN_STANDIN_RECORD and copies
// the file named by ZIN_STANDIN_OUTPUT to its third argument (the output
// Gaussian would write).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const char* record = std::getenv("ZIN_STANDIN_RECORD");
    const char* canned = std::getenv("ZIN_STANDIN_OUTPUT");
    if (argc >= 4 && canned) {
        std::ifstream in(canned, std::ios::binary);
        std::ofstream out(argv[3], std::ios::binary);
        out << in.rdbuf();
    }
    // The record comes last: a test that sees it may read the output.
    if (record) {
        const std::string tmp = std::string(record) + ".part";
        {
            std::ofstream rec(tmp);
            for (int i = 1; i < argc; ++i)
                rec << argv[i] << '\n';
        }
        std::rename(tmp.c_str(), record);
    }
    return 0;
}
