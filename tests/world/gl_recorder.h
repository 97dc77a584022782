// A test double of the immediate-mode GL calls the world and the model make: linked into a test
// program, its definitions take the place of libGL's and record each call as text.
#pragma once

#include <string>
#include <vector>

namespace glrec {

struct Call {
    std::string text;   // e.g. "glTranslatef(5, 0, 0)"
    int renderedCopies; // theApp's counter when the call was made
};

extern std::vector<Call> calls;

} // namespace glrec
