// The OpenGL side of materials: a texture object for each decoded image, and the state one run of
// faces is drawn in: its texture, its diffuse colour, its vertex colours or, with no material, the
// leaf's colour left as it is. A run's state is set inside a glPushAttrib, so the copy's own colour
// and state come back after it; a run costs one switch, never one a triangle.
#pragma once

#include "model/material.h"
#include "model/model.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What colours a run of faces: in this order of precedence, the material's texture, its Kd, the
// faces' vertex colours, else the colour current when the copy is drawn (the leaf's).
enum class RunLook { Leaf, Texture, Colour, VertexColours };
RunLook LookOf(const Material* material, bool vertexColours);

class MaterialTextures {
  public:
    MaterialTextures() = default;
    MaterialTextures(const MaterialTextures&) = delete;
    MaterialTextures& operator=(const MaterialTextures&) = delete;

    // One texture object an image (GL context current), mipmapped by gluBuild2DMipmaps, within the
    // implementation's largest size; the images' pixels are freed. An image GL turns down gets no
    // texture. Images whose sides are no powers of two are resampled first (imagefile::ToPowersOfTwo).
    void Upload(std::vector<MaterialImage>& images);
    // Deletes the texture objects (GL context current).
    void Release();
    // The texture object of image `index`; 0 for none.
    unsigned Name(int index) const;

  private:
    std::vector<unsigned> names;
};

// Sets the state of a run drawn as `look`; EndRun puts back what BeginRun changed. A material's Ks and
// Ns are its specular part, which shows when lighting is on.
void BeginRun(RunLook look, const Material* material, const MaterialTextures& textures);
void EndRun(RunLook look, const Material* material);

// Faces [first, last) as RenderFaces draws them, each corner preceded by its colour when `colours`
// (three PackColour values a face) is given.
void RenderColouredFaces(const Face* faces, const std::uint32_t* colours, std::size_t first,
                         std::size_t last);
