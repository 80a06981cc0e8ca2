// motorua_texgen [--params FILE] [--out DIR]: writes the patterned textures below a content root
// (by default the repository's own content/, from tools/texgen/textures.json).

#include "tools/GeneratorMain.h"
#include "tools/texgen/TexGen.h"

int main(int argc, char** argv) {
  return motorua::tools::generatorMain(argc, argv, "motorua_texgen", MOTORUA_TEXTURE_PARAMS,
                                       motorua::texgen::generate);
}
