// The renderer's shaders. They keep to what OpenGL ES 3.0 also has, so the same sources run on
// phones with only the version line changed. The lit program does the sun with a shadow map and
// a few point and spot lights per draw; the sky is one full-screen triangle blending day and
// night colours; particles are point sprites that fade with their remaining life.

#include "platform/render/GlPrograms.h"

#include <string>

namespace motorua::gl {

namespace {

#if defined(__ANDROID__)
// GLSL ES has no default float precision in fragment shaders, so it is declared here for every
// shader at once.
constexpr const char* kVersion = "#version 300 es\nprecision highp float;\n";
#else
constexpr const char* kVersion = "#version 330 core\n";
#endif

// uShadowMat must map the world to 0 ... 1, not -1 ... 1, because the fragment shader compares
// vShadow with the map's edges without rescaling. The untransformed position and normal are passed
// on too, so that a texture stays fixed to the mesh as it moves.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uNormalMat;
uniform mat4 uShadowMat;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vShadow;
out vec3 vLocal;
out vec3 vLocalNormal;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vLocal = aPos;
  vLocalNormal = aNormal;
  vWorld = world.xyz;
  vNormal = mat3(uNormalMat) * aNormal;
  vShadow = uShadowMat * world;
  gl_Position = uViewProj * world;
}
)";

// uSunDir and uPointDir point the way the light travels, hence the negations. Points outside the
// shadow map count as lit. The bias grows as the sun grazes the surface: 0.0015 head on, 0.002 at
// an ndotl of 0.5 and 0.004 edge on. Falloff is squared, so a light of range 10 gives a quarter of
// its strength at distance 5. A spot whose cosine is 0.5 fades in between 0.5 and 0.6. Unlit
// materials return before any of this.
constexpr const char* kLitFragment = R"(
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vShadow;
in vec3 vLocal;
in vec3 vLocalNormal;
uniform vec4 uColor;
uniform float uTextured;
uniform sampler2D uMainTex;
uniform vec3 uEmission;
uniform float uUnlit;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uShadows;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform int uPointCount;
uniform vec3 uPointPos[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
uniform vec3 uPointDir[4];
uniform float uPointCos[4];
out vec4 fragColor;

float sunVisibility(float ndotl) {
  if (uShadows < 0.5) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = max(0.004 * (1.0 - ndotl), 0.0015);
  float lit = 0.0;
  // 3 x 3 filtered taps give the soft edge.
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - bias));
  return lit / 9.0;
}

// The meshes carry no texture coordinates: a texture is laid on each face from the mesh's own
// axes, the one it faces most, once per unit of mesh space.
vec3 mainTexture() {
  vec3 a = abs(vLocalNormal);
  vec2 uv = a.x >= a.y && a.x >= a.z ? vLocal.zy : (a.y >= a.z ? vLocal.xz : vLocal.xy);
  return texture(uMainTex, uv + 0.5).rgb;
}

void main() {
  vec3 base = uColor.rgb;
  if (uTextured > 0.5) base *= mainTexture();
  if (uUnlit > 0.5) {
    fragColor = vec4(min(base + uEmission, vec3(1.0)), uColor.a);
    return;
  }
  vec3 n = normalize(vNormal);
  float ndotl = max(dot(n, -uSunDir), 0.0);
  vec3 light = uAmbient + uSunColor * ndotl * sunVisibility(ndotl);
  for (int i = 0; i < 4; ++i) {
    if (i >= uPointCount) break;
    vec3 d = uPointPos[i] - vWorld;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float fall = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
    // Spot lights fade over the outer fifth of their cone; point lights have cos -1.
    float c = uPointCos[i];
    float cone = c <= -1.0 ? 1.0 : smoothstep(c, mix(c, 1.0, 0.2), dot(-l, uPointDir[i]));
    light += uPointColor[i] * max(dot(n, l), 0.0) * fall * fall * cone;
  }
  fragColor = vec4(min(base * light + uEmission, vec3(1.0)), uColor.a);
}
)";

// The position sits at location 0 as in the lit program, so the same vertex setup can feed both.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uLightMvp;
void main() { gl_Position = uLightMvp * vec4(aPos, 1.0); }
)";

// The shadow map needs only the depth that rasterising writes by itself; the colour is a constant.
constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A full-screen triangle; the direction through each pixel picks the sky colour.
constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 farPoint = uInvViewProj * vec4(p, 1.0, 1.0);
  vec4 nearPoint = uInvViewProj * vec4(p, -1.0, 1.0);
  vDir = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
  gl_Position = vec4(p, 0.9999, 1.0);
}
)";

// The square root leaves the horizon colour quickly: at an upward component of 0.25 the sky is
// already halfway to the top colour. Below the horizon the ground takes over fully by -0.125,
// starting from the same blended horizon colour so that no seam shows at zero. At full night the
// ground keeps a quarter of its brightness.
constexpr const char* kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uDayTop;
uniform vec3 uDayHorizon;
uniform vec3 uNightTop;
uniform vec3 uNightHorizon;
uniform vec3 uGround;
uniform float uBlend;
out vec4 fragColor;
void main() {
  vec3 d = normalize(vDir);
  float up = clamp(d.y, 0.0, 1.0);
  vec3 day = mix(uDayHorizon, uDayTop, sqrt(up));
  vec3 night = mix(uNightHorizon, uNightTop, sqrt(up));
  vec3 sky = mix(day, night, clamp(uBlend, 0.0, 1.0));
  vec3 horizon = mix(uDayHorizon, uNightHorizon, clamp(uBlend, 0.0, 1.0));
  vec3 ground = mix(horizon, uGround * mix(1.0, 0.25, uBlend), clamp(-d.y * 8.0, 0.0, 1.0));
  fragColor = vec4(d.y >= 0.0 ? sky : ground, 1.0);
}
)";

// Dividing by clip w, the distance along the view, shrinks far particles: size 0.1 at 800 pixels
// per unit is 20 pixels at distance 4. At 0.5 it would be 160 and is held to 64. Desktop GL heeds
// gl_PointSize only while GL_PROGRAM_POINT_SIZE is enabled.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec4 aPosLife;  // xyz position, w remaining life 0 ... 1
uniform mat4 uViewProj;
uniform float uSize;
uniform float uPixelsPerUnit;
out float vLife;
void main() {
  gl_Position = uViewProj * vec4(aPosLife.xyz, 1.0);
  gl_PointSize = clamp(uSize * uPixelsPerUnit / max(gl_Position.w, 0.01), 1.0, 64.0);
  vLife = aPosLife.w;
}
)";

// r is the squared distance from the sprite's centre, so the corners are cut to a disc. Halfway
// out r is 0.25 and the alpha is 0.75 of its central value. The fade shows only with blending on.
constexpr const char* kParticleFragment = R"(
in float vLife;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  vec2 c = gl_PointCoord * 2.0 - 1.0;
  float r = dot(c, c);
  if (r > 1.0) discard;
  fragColor = vec4(uColor.rgb, uColor.a * vLife * (1.0 - r));
}
)";

Result<GLuint> compile(GLenum kind, const char* body) {
  GLuint s = glCreateShader(kind);
  // The version line has to come before everything else in the source, so it is passed as the
  // first of two strings and the bodies carry none.
  const char* parts[] = {kVersion, body};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zeroed so that the message is a valid string even if the driver writes nothing; longer logs
    // are cut to fit. The log must be read before the shader is deleted.
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    return Error{std::string("shader: ") + log};
  }
  return s;
}

// Needs a current GL context. On success the caller owns the program; each failure path deletes
// what was made so far.
Result<GLuint> link(const char* vs, const char* fs) {
  auto v = compile(GL_VERTEX_SHADER, vs);
  if (!v) return Error{v.error()};
  auto f = compile(GL_FRAGMENT_SHADER, fs);
  if (!f) {
    glDeleteShader(v.value());
    return Error{f.error()};
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v.value());
  glAttachShader(p, f.value());
  glLinkProgram(p);
  // Deleting an attached shader only marks it: GL keeps it until the program goes, so deleting the
  // program later frees all three.
  glDeleteShader(v.value());
  glDeleteShader(f.value());
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    return Error{std::string("shader link: ") + log};
  }
  return p;
}

}  // namespace

Result<void> LitProgram::build() {
  auto p = link(kLitVertex, kLitFragment);
  if (!p) return Error{p.error()};
  // Set only after a successful link, so a failed build leaves id as it was. The locations have no
  // defaults and mean nothing until this has succeeded.
  id = p.value();
  // A name the linked program doesn't use gives -1, which glUniform calls silently ignore. A
  // misspelt name here therefore shows up as a uniform that never changes, not as an error.
  model = glGetUniformLocation(id, "uModel");
  viewProj = glGetUniformLocation(id, "uViewProj");
  normalMat = glGetUniformLocation(id, "uNormalMat");
  shadowMat = glGetUniformLocation(id, "uShadowMat");
  color = glGetUniformLocation(id, "uColor");
  emission = glGetUniformLocation(id, "uEmission");
  unlit = glGetUniformLocation(id, "uUnlit");
  sunDir = glGetUniformLocation(id, "uSunDir");
  sunColor = glGetUniformLocation(id, "uSunColor");
  ambient = glGetUniformLocation(id, "uAmbient");
  shadows = glGetUniformLocation(id, "uShadows");
  // The step between shadow taps in 0 ... 1 map coordinates: 1/1024 moves one texel on a map 1024
  // wide.
  shadowTexel = glGetUniformLocation(id, "uShadowTexel");
  shadowMap = glGetUniformLocation(id, "uShadowMap");
  pointCount = glGetUniformLocation(id, "uPointCount");
  // For the point-light arrays this is the location of element 0, from which a whole array can be
  // uploaded in one call. The shader holds four lights and ignores any count beyond that.
  pointPos = glGetUniformLocation(id, "uPointPos");
  pointColor = glGetUniformLocation(id, "uPointColor");
  pointRange = glGetUniformLocation(id, "uPointRange");
  pointDir = glGetUniformLocation(id, "uPointDir");
  pointCos = glGetUniformLocation(id, "uPointCos");
  textured = glGetUniformLocation(id, "uTextured");
  mainTex = glGetUniformLocation(id, "uMainTex");
  return {};
}

Result<void> DepthProgram::build() {
  auto p = link(kDepthVertex, kDepthFragment);
  if (!p) return Error{p.error()};
  id = p.value();
  lightMvp = glGetUniformLocation(id, "uLightMvp");
  return {};
}

Result<void> SkyProgram::build() {
  // The sky needs no vertex buffer: vertex numbers 0, 1 and 2 become the corners (-1, -1), (3, -1)
  // and (-1, 3), which cover the screen. Its depth lies just inside the far plane, so it passes a
  // less-than test against a cleared buffer but stays behind nearer objects.
  auto p = link(kSkyVertex, kSkyFragment);
  if (!p) return Error{p.error()};
  id = p.value();
  invViewProj = glGetUniformLocation(id, "uInvViewProj");
  dayTop = glGetUniformLocation(id, "uDayTop");
  dayHorizon = glGetUniformLocation(id, "uDayHorizon");
  nightTop = glGetUniformLocation(id, "uNightTop");
  nightHorizon = glGetUniformLocation(id, "uNightHorizon");
  ground = glGetUniformLocation(id, "uGround");
  blend = glGetUniformLocation(id, "uBlend");
  return {};
}

Result<void> ParticleProgram::build() {
  auto p = link(kParticleVertex, kParticleFragment);
  if (!p) return Error{p.error()};
  id = p.value();
  viewProj = glGetUniformLocation(id, "uViewProj");
  size = glGetUniformLocation(id, "uSize");
  // Pixels covered by one unit at distance 1, so it must follow the viewport height and field of
  // view.
  pixelsPerUnit = glGetUniformLocation(id, "uPixelsPerUnit");
  color = glGetUniformLocation(id, "uColor");
  return {};
}

void setColor3(GLint loc, Color c) {
  // Writes to the program currently in use, so that program must be bound first. Alpha is dropped,
  // which suits vec3 uniforms only; uColor is a vec4 and must be set another way.
  glUniform3f(loc, c.r, c.g, c.b);
}

}  // namespace motorua::gl
