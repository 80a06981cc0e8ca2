// motorua_sirengen [--params FILE] [--out DIR]: writes the siren sounds below a content root
// (by default the repository's own content/, from tools/sirengen/sirens.json).

#include "tools/GeneratorMain.h"
#include "tools/sirengen/SirenGen.h"

int main(int argc, char** argv) {
  return motorua::tools::generatorMain(argc, argv, "motorua_sirengen", MOTORUA_SIREN_PARAMS,
                                       motorua::sirengen::generate);
}
