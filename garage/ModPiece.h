#pragma once
// One alternative part of a bike slot, with up to two recolourable material slots ("Primary",
// "Secondary") and a replicated colour for each that every copy paints. The owner's colours are
// kept on its device under "<tag>_<pieceName>_Piece_<Primary|Secondary>_Color_<r|g|b>".

#include <optional>
#include <string>
#include <string_view>

#include "garage/MaterialWithName.h"
#include "platform/math/Color.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/render/MeshRenderer.h"

namespace motorua {

enum class ColorSlot { Primary, Secondary };

class ModPiece : public NetworkBehaviour {
 public:
  std::string pieceName;                          // shown on its garage button and in its keys
  std::string pieceImg;                           // sprite of its garage button
  NetVar<Color> primary{this, Color::white()};    // published colour of the Primary slot
  NetVar<Color> secondary{this, Color::white()};  // published colour of the Secondary slot
  MaterialWithName PrimaryColor, SecondaryColor;
  Ref<MeshRenderer> thisMr;     // the renderer on the part's own object
  std::string uniqueID;         // stem of the stored keys
  bool hasSavedColors = false;  // this device held a colour of the part when it was created

  /// Paint a slot on this device and, on the owner's copy, store the colour; nothing is
  /// published. A slot without a material logs a warning and changes nothing.
  void SetColorPrimary(Color c) { setColor(ColorSlot::Primary, c); }
  void SetColorSecondary(Color c) { setColor(ColorSlot::Secondary, c); }
  void setColor(ColorSlot s, Color c);
  /// Publishes the painted colour of every enabled, bound slot (the owner's copy only).
  void ColorsUpdate();

  void OnChangedPrimary(Color /*last*/, Color curr) { changed(ColorSlot::Primary, curr); }
  void OnChangedSecondary(Color /*last*/, Color curr) { changed(ColorSlot::Secondary, curr); }

  MaterialWithName& slot(ColorSlot s) {
    return s == ColorSlot::Primary ? PrimaryColor : SecondaryColor;
  }
  NetVar<Color>& variable(ColorSlot s) { return s == ColorSlot::Primary ? primary : secondary; }
  /// The colour a slot shows now, or nullopt when it has no material.
  std::optional<Color> shownColor(ColorSlot s);
  /// The stored key stem of a slot: uniqueID + "_Primary_Color" or "_Secondary_Color".
  std::string keyStem(ColorSlot s) const;

  /// A colour that may be painted, stored or published: channels limited to 0 ... 1; nullopt
  /// when a channel is not a number.
  static std::optional<Color> sanitize(Color c);

  /// Binds the materials and shows the colours the copy starts with: on the owner's copy the
  /// stored ones, which it then publishes; on any other the published ones. Runs once, at start
  /// or earlier when the slot needs the part before its first frame (a hidden part starts late).
  void prepare();

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

 private:
  void AssignMaterials();
  void LoadColors();
  void SaveColor(ColorSlot s, Color c);
  void changed(ColorSlot s, Color curr);
  /// The stored colour of a slot (alpha 1), or nullopt when absent or damaged.
  std::optional<Color> storedColor(ColorSlot s) const;

  EventList<Color, Color>::Id primaryId_ = 0, secondaryId_ = 0;
  bool prepared_ = false;
};

}  // namespace motorua
