#pragma once
// The menu's wallet: money, diamonds and a third balance kept in the store, the diamond
// exchange and the skins payment, and the one-time message left by the last online session.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace motorua {

class DinheiroCarteira : public Component {
 public:
  static constexpr int kMoneyPerDiamond = 10;

  Ref<GameObject> errorBox;  // shown while a failure text is pending
  Ref<Text> errorText;
  int money = 0;
  int diamantes = 0;
  int ista = 0;                              // read only
  Ref<GameObject> btn_bloquarParaUsarSkins;  // hidden once the skins are paid for

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  bool VerificarSeTemDinheiro(int valor) const { return money >= valor; }
  bool VerificarSeTemDiamantes(int valor) const { return diamantes >= valor; }
  bool VerificarSeTemista(int valor) const { return ista >= valor; }
  void Dinheiro(int valor);
  void Diamantes(int valor);
  void trocadiamantes(int valor);
  void LiberarSkin(int valor);

  /// The text the message box shows for a stored failure text.
  static std::string friendlyError(const std::string& stored);
  /// `balance` + `amount`, held inside the int range instead of wrapping.
  static int add(int balance, int amount);

 private:
  bool canPay(int valor);
};

}  // namespace motorua
