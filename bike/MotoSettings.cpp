/*
 * Ties the fields of the bike's tuning records to the names they carry in content, through one
 * reflect() per record that hands each member to the Reflector. Nothing is checked or clamped
 * here; limits are applied where the physics and gearbox code uses a value.
 */
#include "bike/MotoSettings.h"

namespace motorua {

void EngineSettings::reflect(Reflector& r) {
  // gearCount() raises anything below 1 to 1, so a count left at 0 still gives one gear and no
  // division by zero.
  r.field("numOfGears", numOfGears);
  r.field("torque", torque);
  r.field("accelerationCurve", accelerationCurve);
  // With 5 gears, gear 2 and a topSpeed of 40, the manual ratio is 0.4 and drive stops at 16 m/s.
  r.field("topSpeed", topSpeed);
  r.field("reversingSpeed", reversingSpeed);
  r.field("currentGear", currentGear);
  r.field("gearRatio", gearRatio);
}

void AirTimeSettings::reflect(Reflector& r) {
  r.field("freestyle", freestyle);
  r.field("airTimeRotationSensitivity", airTimeRotationSensitivity);
  r.field("heightThreshold", heightThreshold);
  r.field("groundSnapSensitivity", groundSnapSensitivity);
}

void DSCONFIG::reflect(Reflector& r) {
  r.field("WheelieBrakeForce", WheelieBrakeForce);
  r.field("WheelieMultiplier", WheelieMultiplier);
  r.field("WheelieDrag", WheelieDrag);
  r.field("wheelieAngularMultiplier", wheelieAngularMultiplier);
  r.field("StoppieBrakeForce", StoppieBrakeForce);
  r.field("StoppieMultiplier", StoppieMultiplier);
  r.field("StoppieDrag", StoppieDrag);
  r.field("StoppieAngularMultiplier", StoppieAngularMultiplier);
}

void MotoGeometry::reflect(Reflector& r) {
  r.field("handles", handles);
  r.field("fVisualWheel", fVisualWheel);
  r.field("rVisualWheel", rVisualWheel);
  r.field("fPhysicsWheel", fPhysicsWheel);
  r.field("rPhysicsWheel", rPhysicsWheel);
  r.field("Pedals", Pedals);
  r.field("HandleHandRotationObj", HandleHandRotationObj);
  r.field("pedalSpeed", pedalSpeed);
  r.field("secondaryFVisualWheel", secondaryFVisualWheel);
  r.field("secondaryFPhysicsWheel", secondaryFPhysicsWheel);
}

void WheelFrictionSettings::reflect(Reflector& r) {
  // Only the id string passes through the Reflector; the material pointer stays out of content.
  r.field("fPhysicMaterial", fPhysicMaterial);
  r.field("rPhysicMaterial", rPhysicMaterial);
  r.field("fFriction", fFriction);
  r.field("rFriction", rFriction);
}

void SteeringSettings::reflect(Reflector& r) {
  r.field("steerAngle", steerAngle);
  r.field("steerControls", steerControls);
  r.field("RotationAxis", RotationAxis);
  r.field("axisAngle", axisAngle);
  r.field("xQuat", xQuat);
  r.field("zQuat", zQuat);
}

void BodySettings::reflect(Reflector& r) {
  r.field("leanCurve", leanCurve);
  r.field("groundConformity", groundConformity);
  r.field("centerOfMassOffset", centerOfMassOffset);
}

void WheelieSettings::reflect(Reflector& r) {
  r.field("molejoIntensidade", molejoIntensidade);
  r.field("molejoFrequencia", molejoFrequencia);
  r.field("lateralIntensidade", lateralIntensidade);
  r.field("lateralFrequencia", lateralFrequencia);
  r.field("wheelieDragNormal", wheelieDragNormal);
  // Keep this above 60 degrees: balanceLock() releases at a tilt of 60 or less, so a lower value
  // would lock and release within one step.
  r.field("anguloTravaGrau", anguloTravaGrau);
  // The wheelie hold latches 10 degrees earlier, at a pitch of 80 for a limit of 90.
  r.field("AngleLimit", AngleLimit);
  r.field("AngleLimitStoppie", AngleLimitStoppie);
}

void RiderSettings::reflect(Reflector& r) {
  r.field("riderTransform", riderTransform);
  r.field("wheelieOffsetZ", wheelieOffsetZ);
  r.field("wheelieMoveSpeed", wheelieMoveSpeed);
  r.field("offsetThresholdAngle", offsetThresholdAngle);
  r.field("resetThresholdAngle", resetThresholdAngle);
  r.field("angleOnWheelie", angleOnWheelie);
}

}  // namespace motorua
