#include "garage/GarageTypes.h"

#include "garage/OficinaController.h"

namespace motorua {

void registerGarageTypes(TypeRegistry& types) {
  types.add<OficinaController>("OficinaController");
}

}  // namespace motorua
