#pragma once
// The city's delivery jobs for the local player: a pick-up marker at a random pick-up point,
// the pick-up button within 4 m of it, then a delivery marker at a random delivery point and
// the deliver button within 4 m of that; delivering pays a random amount, kept on the device
// under "Money", and the next pick-up starts. Markers and money are local; only the bag on
// the bike is seen by everyone.

#include <string>
#include <vector>

#include "bike/CrashState.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"
#include "world/DeliveryDistance.h"

namespace motorua {

class DeliverySystem : public Component {
 public:
  static constexpr float kButtonDistance = 4;  // metres: a button shows below this
  static constexpr float kFreshMarker = 100;   // metres a new marker reads until measured

  TemplateRef getPackagePrefab;                // pick-up marker; its second child carries the label
  TemplateRef deliverPackagePrefab;            // delivery marker; its root carries the label
  Ref<GameObject> getPackageBtn;               // the pick-up button
  Ref<GameObject> deliverPackageBtn;           // the deliver button
  Ref<Text> moneyText;                         // shows the delivery money
  std::vector<Ref<GameObject>> getPoints;      // pick-up points
  std::vector<Ref<GameObject>> deliverPoints;  // delivery points
  float min = 20;                              // smallest payment
  float max = 50;                              // largest payment

  // Runtime state.
  Ref<DeliveryDistance> deliver;     // label of the current delivery marker
  Ref<DeliveryDistance> getPackage;  // label of the current pick-up marker
  Ref<CrashState> mt;                // the local bike's crash state
  bool firstTime = false;            // the first job has been set up
  float moneyAmount = 0;             // delivery money, from "Money"

  /// Pick up: the pick-up marker gives way to a delivery marker and the bag shows.
  void RandomizeDeliverPackagePoint();
  /// A new pick-up job: the delivery marker goes and the bag hides.
  void RandomizeGetPackagePoint();
  /// Pays between min and max, stores the sum under "Money" and shows it.
  void AddMoney();

  /// "R$ 45,5": rounded to cents (halves to even), only the decimals needed, a decimal comma.
  static std::string formatMoney(double amount);

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

 private:
  /// The point a job goes to: index 0 ... count - 2 of the set points (the last is never
  /// taken), or nullptr with the error logged once when the list holds none.
  GameObject* choose(const std::vector<Ref<GameObject>>& points, const char* what, bool& warned);
  void showButton(Ref<GameObject>& button, bool on);
  void showMoney();
  bool thrownOff() const;

  bool warnedGet_ = false, warnedDeliver_ = false;
};

}  // namespace motorua
