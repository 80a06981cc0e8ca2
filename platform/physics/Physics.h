#pragma once
// The physics facility: include this for everything.

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace motorua {

class TypeRegistry;
/// Registers Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider,
/// ConfigurableJoint and CharacterController under those names.
void registerPhysicsTypes(TypeRegistry& types);

}  // namespace motorua
