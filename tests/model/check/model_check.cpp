// Loads every case of load_cases.h from a file, with Load and with the stdio reading, and prints each
// mismatch; exits 1 if there was one. Built natively and cross-built, so that both builds run one table.
#include "load_cases.h"

#include <cstdio>

int main() {
    const char* path = "model_check.obj";
    int failures = 0;
    for (const loadcases::Case& c : loadcases::Cases()) {
        FILE* out = std::fopen(path, "wb");
        if (out == nullptr || std::fwrite(c.text.data(), 1, c.text.size(), out) != c.text.size()) {
            std::perror(path);
            return 1;
        }
        std::fclose(out);
        ObjModel loaded;
        std::string problem = loaded.Load(path) ? loadcases::Mismatch(c, loaded) : "Load failed";
        ObjModel streamed;
        FILE* in = std::fopen(path, "r");
        if (in == nullptr) {
            std::perror(path);
            return 1;
        }
        streamed.LoadStream(in);
        std::fclose(in);
        std::string streamProblem = loadcases::Mismatch(c, streamed);
        if (!problem.empty() || !streamProblem.empty()) {
            std::fprintf(stderr, "%s: Load: %s; stdio: %s\n", c.what,
                         problem.empty() ? "ok" : problem.c_str(),
                         streamProblem.empty() ? "ok" : streamProblem.c_str());
            ++failures;
        }
    }
    std::remove(path);
    std::printf("%d mismatches\n", failures);
    return failures == 0 ? 0 : 1;
}
