#pragma once
// OpenGL entry points for the front end's .cpp files only: desktop GL 3.3 core on Linux,
// GLES 3.0 on phones. Never include this from a header that game code sees.

#if defined(__ANDROID__)
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif
