// Texture objects and a run's state. GL 1.1 only: texture objects, gluBuild2DMipmaps for images of any
// size, GL_MODULATE (the default) so that lighting shades a texture, and glPushAttrib/glPopAttrib
// around a run. GL_TEXTURE_2D is already enabled by the scene; binding texture 0 leaves faces untextured.
#include "model/material_drawing.h"

#include "model/image_file.h"
#include "platform/platform.h"

RunLook LookOf(const Material* material, bool vertexColours) {
    if (material != nullptr && material->image >= 0) {
        return RunLook::Texture;
    }
    if (material != nullptr && material->hasDiffuse) {
        return RunLook::Colour;
    }
    return vertexColours ? RunLook::VertexColours : RunLook::Leaf;
}

void MaterialTextures::Upload(std::vector<MaterialImage>& images) {
    Release();
    names.assign(images.size(), 0);
    for (std::size_t i = 0; i < images.size(); ++i) {
        MaterialImage& image = images[i];
        if (image.width > 0 && image.height > 0 && !image.rgba.empty()) {
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            // The loading thread has done this already for the images it decoded; GLU then only halves
            // them for the mipmaps, and scales down those past the implementation's largest texture.
            imagefile::ToPowersOfTwo(image);
            if (gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, image.width, image.height, GL_RGBA,
                                  GL_UNSIGNED_BYTE, image.rgba.data()) == 0) {
                names[i] = name;
            } else {
                glDeleteTextures(1, &name);
            }
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        }
        std::vector<std::uint8_t>().swap(image.rgba);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void MaterialTextures::Release() {
    for (unsigned name : names) {
        if (name != 0) {
            const GLuint texture = name;
            glDeleteTextures(1, &texture);
        }
    }
    names.clear();
}

unsigned MaterialTextures::Name(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < names.size()
               ? names[static_cast<std::size_t>(index)]
               : 0;
}

void BeginRun(RunLook look, const Material* material, const MaterialTextures& textures) {
    if (look == RunLook::Leaf) {
        return;
    }
    glPushAttrib(GL_CURRENT_BIT | GL_TEXTURE_BIT);
    if (look == RunLook::Texture) {
        glBindTexture(GL_TEXTURE_2D, textures.Name(material->image));
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    } else if (look == RunLook::Colour) {
        glColor4f(material->diffuse[0], material->diffuse[1], material->diffuse[2], 1.0f);
    }
    if (material != nullptr) {
        const GLfloat specular[4] = {material->specular[0], material->specular[1], material->specular[2],
                                     1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material->shininess);
    }
}

// The colour comes back with the pop, but the material that tracks it under lighting does not (Mesa
// leaves it as the run's last colour): turning the tracking off and on again sets it from the colour.
void EndRun(RunLook look, const Material* material) {
    if (look == RunLook::Leaf) {
        return;
    }
    glPopAttrib();
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_COLOR_MATERIAL);
    if (material != nullptr) {
        const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
    }
}

void RenderColouredFaces(const Face* faces, const std::uint32_t* colours, std::size_t first,
                         std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
        glBegin(GL_TRIANGLES);
        for (int k = 0; k < 3; ++k) {
            const Vertex& corner = faces[i].corners[k];
            if (colours != nullptr) {
                glColor4ubv(reinterpret_cast<const GLubyte*>(&colours[i * 3 + static_cast<std::size_t>(k)]));
            }
            glNormal3f(corner.normal.x, corner.normal.y, corner.normal.z);
            glTexCoord2f(corner.texCoord[0], corner.texCoord[1]);
            glVertex3f(corner.position[0], corner.position[1], corner.position[2]);
        }
        glEnd();
    }
}
