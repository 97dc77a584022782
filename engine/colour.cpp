/*
 * Passes the four stored components to OpenGL as the current colour.
 */
#include "engine/colour.h"

#include "platform/platform.h"

void Colour::Apply() const {
    glColor4f(red, green, blue, alpha);
}
