// A recording stand-in for the immediate-mode OpenGL calls of the model, the world and the text renderer:
// a test program linked with it gets these definitions instead of libGL's, needs no context, and reads
// back every call in order. It draws nothing; of GL's state it keeps only the raster pen that text
// read-backs need.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace glrecord {

struct Call {
    std::string name;         // e.g. "glTranslatef"
    std::vector<double> args; // the numeric arguments as passed, an enum by its value
    std::string text = {};    // the call on one line, e.g. "glTranslatef 5 0 0" or "glBegin GL_QUADS"
    int stamp = 0;            // what `stamp` returned when the call was made
};

// Every recorded call since the last Clear or Reset.
const std::vector<Call>& Calls();
// The calls' texts in order; Only keeps those that start with one of the prefixes.
std::vector<std::string> Texts();
std::vector<std::string> Only(std::initializer_list<const char*> prefixes);

// Forgets the calls; Reset also puts the pen back at x 0.
void Clear();
void Reset();

// Set by a test: the value kept as each call's stamp (0 without it), and the pixels each byte of
// glCallLists moves the pen (0 without it). glGetFloatv(GL_CURRENT_RASTER_POSITION) gives the pen's x,
// then 123, 0.5 and 1 as a real context might.
extern int (*stamp)();
extern int (*advance)(unsigned char code);

// Appends a call made by another stand-in (of GDI, say) to the same stream. Its text is the name, then
// `detail`, or the arguments as %g when `detail` is empty.
void Record(const char* name, std::vector<double> args, const std::string& detail = "");
// printf into a string, for a `detail`.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace glrecord
