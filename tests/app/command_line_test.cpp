// The command line: what each form asks for, and the program's output and exit code for --help,
// --version and misuse, which end it before it opens a window (no X server is needed).
#include <gtest/gtest.h>

#include "app/command_line.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// One row of the table: the arguments and what ParseCommandLine must make of them. The last three
// flags default to false, so a row that leaves them out still checks that they stay off.
struct Case {
    std::vector<std::string> arguments;
    CommandLine::Action action;
    bool fit;
    std::string file;
    std::string error;
    bool shade = false;
    bool zUp = false;
    bool materials = false;
};

TEST(CommandLine, EachFormAsksForItsAction) {
    // The rows expect reading to stop at the argument that settles the outcome: `--version
    // --bogus` reports no error, `--up= m.obj` leaves the file empty, while `a.obj b.obj` keeps
    // a.obj. A repeated --up takes its last value. In the last row 5000 letters shrink to 118 + 3
    // + 119 = 240 shown bytes, the split Show makes for a room of 240: 237 left after the dots,
    // the odd one going to the tail.
    const Case cases[] = {
        {{}, CommandLine::Run, false, "", ""},
        {{"my model.obj"}, CommandLine::Run, false, "my model.obj", ""},
        {{"--fit"}, CommandLine::Run, true, "", ""},
        {{"my.obj", "--fit"}, CommandLine::Run, true, "my.obj", ""},
        {{"--fit", "--", "--odd.obj"}, CommandLine::Run, true, "--odd.obj", ""},
        {{"-"}, CommandLine::Run, false, "-", ""},
        {{"--version", "--bogus"}, CommandLine::Version, false, "", ""},
        {{"my.obj", "--help"}, CommandLine::Help, false, "my.obj", ""},
        {{"--bogus"}, CommandLine::Misuse, false, "", "pellucor: unknown option '--bogus'"},
        {{"-f"}, CommandLine::Misuse, false, "", "pellucor: unknown option '-f'"},
        {{"--\x1b[31m\a"}, CommandLine::Misuse, false, "", "pellucor: unknown option '--\\x1b[31m\\x07'"},
        {{"a.obj", "b.obj"}, CommandLine::Misuse, false, "a.obj", "pellucor: more than one file"},
        {{""}, CommandLine::Misuse, false, "", "pellucor: an empty file name"},
        {{"--shade", "--up", "z", "m.obj", "--fit"}, CommandLine::Run, true, "m.obj", "", true, true},
        {{"--up=z", "--up", "y"}, CommandLine::Run, false, "", "", false, false},
        {{"--materials", "m.obj", "--shade"}, CommandLine::Run, false, "m.obj", "", true, false, true},
        {{"--", "--materials"}, CommandLine::Run, false, "--materials", "", false, false, false},
        {{"--up=z", "--", "--shade"}, CommandLine::Run, false, "--shade", "", false, true},
        {{"m.obj", "--up"}, CommandLine::Misuse, false, "m.obj", "pellucor: --up needs an axis, y or z"},
        {{"--up", "Z"}, CommandLine::Misuse, false, "", "pellucor: --up takes y or z, not 'Z'"},
        {{"--up=", "m.obj"}, CommandLine::Misuse, false, "", "pellucor: --up takes y or z, not ''"},
        {{"--up", "\x1b[2Jz\r"},
         CommandLine::Misuse,
         false,
         "",
         "pellucor: --up takes y or z, not '\\x1b[2Jz\\x0d'"},
        {{"--up=" + std::string(5000, 'y')},
         CommandLine::Misuse,
         false,
         "",
         "pellucor: --up takes y or z, not '" + std::string(118, 'y') + "..." + std::string(119, 'y') + "'"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) {
            // Brackets keep the arguments apart in a failure's trace: an empty one shows as [],
            // whereas no arguments at all show nothing.
            shown += "[" + a + "]";
        }
        SCOPED_TRACE(shown);
        const CommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.fit, c.fit);
        EXPECT_EQ(parsed.file, c.file);
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_EQ(parsed.shade, c.shade);
        EXPECT_EQ(parsed.zUp, c.zUp);
        EXPECT_EQ(parsed.materials, c.materials);
    }
}

// The code stays -1 when the program could not be started or did not exit normally, which no
// expected exit code equals.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// popen carries a single stream, so stdout comes through the pipe and stderr through a file. The
// shell splits `arguments` at spaces and interprets its special characters. Each run overwrites
// the same file, so runs must not overlap.
Outcome RunProgram(const std::string& arguments) {
    Outcome run;
    const std::string errFile = testing::TempDir() + "command_line_stderr.txt";
    const std::string command =
        "env -u DISPLAY " + std::string(PELLUCOR_PROGRAM) + " " + arguments + " 2>" + errFile;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    char buffer[4096];
    // Emptied to its end before pclose, so that long output cannot block the program on a full
    // pipe.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.out.append(buffer, n);
    }
    // Waits for the command to end, so the stderr file is complete when it is read below. The
    // result is a wait status, from which the exit code has to be extracted.
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* err = std::fopen(errFile.c_str(), "r")) {
        while (size_t n = fread(buffer, 1, sizeof buffer, err)) {
            run.err.append(buffer, n);
        }
        std::fclose(err);
    }
    return run;
}

// Without DISPLAY: none of these may need a window.
TEST(Program, HelpVersionAndMisuseEndItWithTheirOutputAndCode) {
    Outcome help = RunProgram("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, UsageText());
    // The comparison with UsageText() would hold for whatever text it returns; these searches pin
    // what the text must mention.
    for (const char* option : {"--fit", "--shade", "--materials", "--up"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_NE(help.out.find("/usr/share/pellucor"), std::string::npos);
    EXPECT_NE(help.out.find("from the program's own folder"), std::string::npos);
    EXPECT_EQ(help.err, "");

    Outcome version = RunProgram("--fit --version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "pellucor 1.0.0\n");
    EXPECT_EQ(version.err, "");

    // Misuse leaves stdout empty: the parser's error, a newline and the usage all go to stderr.
    Outcome misuse = RunProgram("--frobnicate my.obj");
    EXPECT_EQ(misuse.code, 2);
    EXPECT_EQ(misuse.out, "");
    EXPECT_EQ(misuse.err, std::string("pellucor: unknown option '--frobnicate'\n") + UsageText());
}

} // namespace
