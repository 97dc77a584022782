// A recording stand-in for the OpenGL calls Model::Render makes: a test program that links
// gl_recorder.cpp gets these definitions instead of libGL's and can read back the calls in order.
#pragma once

#include <string>
#include <vector>

namespace glrecord {

struct Call {
    std::string name;
    std::vector<float> args;
};

// Every recorded call since the last Reset.
const std::vector<Call>& Calls();
void Reset();

} // namespace glrecord
