// motorua_citygen [--params FILE] [--out DIR]: writes the generated city below a content root
// (by default the repository's own content/, from tools/citygen/city.json).

#include "tools/GeneratorMain.h"
#include "tools/citygen/CityGen.h"

int main(int argc, char** argv) {
  return motorua::tools::generatorMain(argc, argv, "motorua_citygen", MOTORUA_CITY_PARAMS,
                                       motorua::citygen::generate);
}
