// RGBA colour in floats; Apply makes it the current OpenGL colour.
#pragma once

struct Colour {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;

    Colour() = default;
    Colour(float r, float g, float b, float a = 1.0f) : red(r), green(g), blue(b), alpha(a) {}

    void Apply() const;
};
