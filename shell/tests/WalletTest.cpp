// The wallet: balances and the exchange at their bounds, the skins payment that lasts, and the
// last session's failure text shown by one menu start only.

#include <gtest/gtest.h>

#include <climits>

#include "platform/ui/Graphic.h"
#include "shell/DinheiroCarteira.h"
#include "shell/tests/ShellWorld.h"

namespace motorua {
namespace {

// Box starts inactive and SkinsLock active, so a test sees the box only once the wallet has shown
// it, and misses the lock only once the wallet has hidden it.
constexpr const char* kMenu = R"({"objects": [
  {"name": "Wallet", "components": [{"type": "DinheiroCarteira", "errorBox": "Box",
    "errorText": "Box/Text", "btn_bloquarParaUsarSkins": "SkinsLock"}]},
  {"name": "Box", "active": false, "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
  {"name": "SkinsLock"}]})";

class Wallet : public test::MenuRuns<DinheiroCarteira> {
 protected:
  // A reference to the base's pointer, not a copy: tests call start() again halfway through, and
  // the name must then reach the new run's component.
  DinheiroCarteira*& wallet = part;

  void SetUp() override {
    test::writeBuild(dir);
    dir.write("scenes/Menu.json", kMenu);
  }
  // The odd fallback equals no expected balance, so a key that was never written fails the
  // comparison instead of passing as 0.
  int stored(const char* key) { return world->prefs().getInt(key, -12345); }
  // Relies on find() passing over inactive objects: Box is in the scene from the start, yet counts
  // as not shown until it is activated.
  bool shown(const char* name) { return world->find(name) != nullptr; }
};

TEST_F(Wallet, BalancesComeFromTheStoreAndChangesGoBackAtOnce) {
  start([](PrefStore& p) {
    p.setInt("money", 120);
    p.setInt("diamantes", 7);
    p.setInt("ista", 3);
    p.setFloat("Money", 99.5f);  // the delivery earnings: another key
  });
  EXPECT_EQ(wallet->money, 120);
  EXPECT_EQ(wallet->diamantes, 7);
  EXPECT_EQ(wallet->ista, 3);
  wallet->Dinheiro(30);
  wallet->Diamantes(5);
  EXPECT_EQ(stored("money"), 150);
  EXPECT_EQ(stored("diamantes"), 12);
  EXPECT_TRUE(world->log().contains("comprou30", LogLevel::Info));
  EXPECT_FLOAT_EQ(world->prefs().getFloat("Money", 0), 99.5f);
  EXPECT_TRUE(wallet->VerificarSeTemDinheiro(150));
  EXPECT_FALSE(wallet->VerificarSeTemDinheiro(151));
  EXPECT_TRUE(wallet->VerificarSeTemDiamantes(12));
  EXPECT_FALSE(wallet->VerificarSeTemista(4));
  // This start seeds nothing, so 150 and 12 can only come from what the first run stored.
  start();
  EXPECT_EQ(wallet->money, 150) << "the next run reads them back";
  EXPECT_EQ(wallet->diamantes, 12);
}

TEST_F(Wallet, ExchangeAndSkinsAtTheirBounds) {
  struct Case {
    const char* call;
    int valor;
    int diamondsBefore;
    int diamondsAfter, moneyAfter;  // moneyAfter: starting from 50
    bool skinsHidden;
    const char* logged;
  };
  // Each diamond buys 10 money: 3 of 5 diamonds leave 2, and 50 + 3 × 10 = 80. A price equal to
  // the balance is accepted and one above it refused, and a refusal leaves both balances as they
  // were.
  const Case cases[] = {
      {"troca", 3, 5, 2, 80, false, "comprou;"},
      {"troca", 5, 5, 0, 100, false, "comprou;"},
      {"troca", 6, 5, 5, 50, false, "nao tem dimaantes"},
      {"skin", 5, 5, 0, 50, true, "comprou skins;"},
      {"skin", 6, 5, 5, 50, false, "nao tem dimaantes"},
      // A price of nothing or less would pay the player: refused.
      {"troca", 0, 5, 5, 50, false, "valor inválido"},
      {"troca", -4, 5, 5, 50, false, "valor inválido"},
      {"skin", -50, 5, 5, 50, false, "valor inválido"},
      // The money gained saturates instead of wrapping into a debt.
      {"troca", INT_MAX, INT_MAX, 0, INT_MAX, false, "comprou;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.valor));
    // Every row needs its own fresh store: the paid skin hides SkinsLock, and the very next row
    // expects to see it again.
    startFresh([&](PrefStore& p) {
      p.setInt("diamantes", c.diamondsBefore);
      p.setInt("money", 50);
    });
    if (std::string(c.call) == "troca")
      wallet->trocadiamantes(c.valor);
    else
      wallet->LiberarSkin(c.valor);
    // Memory and store are checked apart, since a change that reached only one of them would look
    // right until the next menu start.
    EXPECT_EQ(wallet->diamantes, c.diamondsAfter);
    EXPECT_EQ(wallet->money, c.moneyAfter);
    EXPECT_EQ(stored("diamantes"), c.diamondsAfter);
    EXPECT_EQ(stored("money"), c.moneyAfter);
    EXPECT_EQ(shown("SkinsLock"), !c.skinsHidden);
    EXPECT_TRUE(world->log().contains(c.logged)) << c.logged;
  }
}

TEST_F(Wallet, TheExchangeStoresDiamondsBeforeMoney) {
  start([](PrefStore& p) { p.setInt("diamantes", 5); });
  std::vector<std::string> lines;
  // Entries logged during the start are skipped, so the comparison below covers the exchange
  // alone.
  size_t before = world->log().entries().size();
  wallet->trocadiamantes(3);
  for (size_t i = before; i < world->log().entries().size(); ++i)
    lines.push_back(world->log().entries()[i].text);
  // The log order stands for the order of the two balance changes: 3 diamonds are taken first,
  // then 30 money added. An exchange cut short between them could lose diamonds but never hand out
  // money for nothing.
  EXPECT_EQ(lines, (std::vector<std::string>{"comprou-3", "comprou30", "comprou;"}));
}

TEST_F(Wallet, PaidSkinsStayUnlockedAfterTheMenuLoadsAgain) {
  // The balance equals the price, so it ends at 0 and the second run could not pay for the unlock
  // again.
  start([](PrefStore& p) { p.setInt("diamantes", 50); });
  wallet->LiberarSkin(50);
  EXPECT_FALSE(shown("SkinsLock"));
  world->frame();
  start();
  EXPECT_EQ(wallet->diamantes, 0);
  EXPECT_FALSE(shown("SkinsLock")) << "the diamonds stay spent, and so does the unlock";
}

// 50 - 100 is stored as -50 at once. The lift to 0 comes with the next frame and touches only the
// field, so memory and store differ until another change is written.
TEST_F(Wallet, ANegativeBalanceIsStoredThenLiftedToZeroInMemory) {
  start([](PrefStore& p) { p.setInt("money", 50); });
  wallet->Dinheiro(-100);
  EXPECT_EQ(stored("money"), -50);
  world->frame();
  EXPECT_EQ(wallet->money, 0);
  EXPECT_EQ(stored("money"), -50) << "the store follows at the next change";
  // The sum starts from the lifted field: 0 + 20 = 20, where the stored -50 would have given -30.
  wallet->Dinheiro(20);
  EXPECT_EQ(stored("money"), 20) << "computed from 0";
  // Adding past the top holds the balance there.
  wallet->Diamantes(INT_MAX);
  // The balance is already at the top here, where a plain int sum would overflow.
  wallet->Diamantes(INT_MAX);
  EXPECT_EQ(stored("diamantes"), INT_MAX);
  // The same limit holds at the bottom: one below INT_MIN stays INT_MIN.
  EXPECT_EQ(DinheiroCarteira::add(INT_MIN, -1), INT_MIN);
}

TEST_F(Wallet, TheLastSessionsTextIsShownByOneMenuStartOnly) {
  struct Case {
    const char* stored;
    const char* shown;  // nullptr: no box
  };
  const char* full =
      "O lobby que você está tentando entrar atingiu a capacidade maxima de jogadores, tente "
      "entrar em outro lobby.";
  const char* closed =
      "Esse servidor não está mais funcionando, provavelmente porque o host fechou. tente entrar "
      "em outros servidores mais abaixo da lista.";
  // The third row holds both "join" and "lobby is full" and must give the full-lobby text. The
  // last two rows match no known failure, so their text is shown unchanged.
  const Case cases[] = {
      {"", nullptr},
      {"Falha ao entrar: lobby is full", full},
      {"could not join: lobby is full", full},
      {"Falha: failed to join the allocation", closed},
      {"Join refused", "Join refused"},  // the tests are case-sensitive
      {"O Host fechou o servidor inesperadamente", "O Host fechou o servidor inesperadamente"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    startFresh([&](PrefStore& p) { p.setString("error", c.stored); });
    EXPECT_EQ(world->prefs().getString("error", "?"), "");
    EXPECT_EQ(shown("Box"), c.shown != nullptr);
    if (c.shown) {
      EXPECT_EQ(world->find("Box/Text")->getComponent<Text>()->text, c.shown);
    }
    // Nothing is seeded again: the store is as the first start left it, so a hidden box proves
    // that start used the text up.
    start();
    EXPECT_FALSE(shown("Box")) << "a second menu start shows nothing";
  }
}

}  // namespace
}  // namespace motorua
