/*
 * Finds its object's Rewarded at start and zeroes the counter on frames where it equals Limit.
 */
#include "ads/RagdollAd.h"

#include "platform/core/GameObject.h"

namespace motorua {

void RagdollAd::onStart() {
  r = gameObject().getComponent<Rewarded>();
}

void RagdollAd::onFrame() {
  if (amountFall == Limit) amountFall = 0;
}

}  // namespace motorua
