#include <gtest/gtest.h>

#include "platform/app/FrontEnd.h"
#include "platform/core/TypeRegistry.h"

namespace motorua {
namespace {

// The window's scenes name render, audio and UI components; the window's registration must
// cover all three families or those scenes are refused.
TEST(FrontEndTypes, CoverRenderAudioAndUiComponents) {
  TypeRegistry types;
  registerFrontEndTypes(types);
  for (const char* name :
       {"MeshRenderer", "Camera", "Light", "Skybox", "ParticleSystem", "AudioSource", "AudioMixer",
        "AudioListener", "Canvas", "Button", "Text", "Slider"})
    EXPECT_TRUE(types.has(name)) << name;
}

}  // namespace
}  // namespace motorua
