// GLStateRecord: the host's GL state as glGet* reports it.
#include "GLStateRecord.h"

// Turns GL state into two parallel lists, names and values, and compares two such records position
// by position. That works because read() appends the same entries in the same order on every call,
// so an index means the same piece of state in both records. A caller reads once before the code
// under watch and once after it, with the same context current, and asks the later record for its
// differences from the earlier one.
GLStateRecord GLStateRecord::read() {
    GLStateRecord record;
    // Appends `count` entries, at most 4, the size of `values`. A single value keeps its plain
    // name, while several get their index added, as in "viewport 0" to "viewport 3". A 32-bit
    // integer fits a double exactly, so nothing is lost in storing it.
    auto integers = [&](const char* name, GLenum what, int count = 1) {
        GLint values[4] = {};
        glGetIntegerv(what, values);
        for (int i = 0; i < count; ++i) {
            record.mNames.push_back(count == 1 ? name : name + std::to_string(i));
            record.mValues.push_back(values[i]);
        }
    };
    auto floats = [&](const char* name, GLenum what, int count) {
        GLfloat values[4] = {};
        glGetFloatv(what, values);
        for (int i = 0; i < count; ++i) {
            record.mNames.push_back(name + std::to_string(i));
            record.mValues.push_back(values[i]);
        }
    };
    auto enabled = [&](const char* name, GLenum capability) {
        record.mNames.push_back(name);
        record.mValues.push_back(glIsEnabled(capability));
    };
    integers("program", GL_CURRENT_PROGRAM);
    integers("vertex array", GL_VERTEX_ARRAY_BINDING);
    integers("array buffer", GL_ARRAY_BUFFER_BINDING);
    integers("element buffer", GL_ELEMENT_ARRAY_BUFFER_BINDING);
    integers("active texture", GL_ACTIVE_TEXTURE);
    // The texture and sampler queries answer for the active unit alone, so the loop has to switch
    // units, which itself changes the state being recorded. The caller's unit is therefore
    // recorded and kept before the loop and set again after it.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        integers(("texture of unit " + std::to_string(unit)).c_str(), GL_TEXTURE_BINDING_2D);
        integers(("sampler of unit " + std::to_string(unit)).c_str(), GL_SAMPLER_BINDING);
    }
    glActiveTexture(GLenum(active));
    enabled("blend", GL_BLEND);
    integers("blend source rgb", GL_BLEND_SRC_RGB);
    integers("blend destination rgb", GL_BLEND_DST_RGB);
    integers("blend source alpha", GL_BLEND_SRC_ALPHA);
    integers("blend destination alpha", GL_BLEND_DST_ALPHA);
    integers("blend equation rgb", GL_BLEND_EQUATION_RGB);
    integers("blend equation alpha", GL_BLEND_EQUATION_ALPHA);
    floats("blend colour ", GL_BLEND_COLOR, 4);
    enabled("depth test", GL_DEPTH_TEST);
    integers("depth mask", GL_DEPTH_WRITEMASK);
    integers("depth function", GL_DEPTH_FUNC);
    enabled("stencil test", GL_STENCIL_TEST);
    integers("stencil function", GL_STENCIL_FUNC);
    integers("stencil write mask", GL_STENCIL_WRITEMASK);
    enabled("cull face", GL_CULL_FACE);
    integers("cull face mode", GL_CULL_FACE_MODE);
    integers("front face", GL_FRONT_FACE);
    enabled("scissor test", GL_SCISSOR_TEST);
    integers("scissor box ", GL_SCISSOR_BOX, 4);
    integers("viewport ", GL_VIEWPORT, 4);
    integers("read framebuffer", GL_READ_FRAMEBUFFER_BINDING);
    integers("draw framebuffer", GL_DRAW_FRAMEBUFFER_BINDING);
    integers("colour mask ", GL_COLOR_WRITEMASK, 4);
    floats("clear colour ", GL_COLOR_CLEAR_VALUE, 4);
    integers("pack alignment", GL_PACK_ALIGNMENT);
    integers("unpack alignment", GL_UNPACK_ALIGNMENT);
    enabled("sRGB writes", GL_FRAMEBUFFER_SRGB);
    enabled("primitive restart", GL_PRIMITIVE_RESTART);
    return record;
}

std::vector<std::string> GLStateRecord::differences(const GLStateRecord& other) const {
    std::vector<std::string> names;
    // Values are compared exactly, which suits numbers read back without arithmetic. The argument
    // is taken as the earlier state: blending switched on in between gives "blend: 0.000000 became
    // 1.000000".
    for (std::size_t i = 0; i < mValues.size() && i < other.mValues.size(); ++i)
        if (mValues[i] != other.mValues[i])
            names.push_back(mNames[i] + ": " + std::to_string(other.mValues[i]) + " became " +
                            std::to_string(mValues[i]));
    return names;
}
