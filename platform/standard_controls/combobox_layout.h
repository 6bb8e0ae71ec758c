// Where the parts of a combo box go and how its drop button and drop-down
// are sized: arithmetic on rectangles, shared by painting, hit testing and
// GetComboBoxInfo.
#pragma once

#include "platform/standard_controls.h"

namespace bvctl {

struct ComboLayout {
  bool ownEdge = false; // the combo draws its sunken edge inside the client area
  RECT inner{};         // inside that edge
  RECT field{};         // the selection field (or the edit of a simple combo)
  RECT button{};        // the drop button; empty for a simple combo
  RECT edit{};          // the edit child
  RECT list{};          // the list child of a simple combo
};

ComboLayout comboLayout(const RECT& client, DWORD kind, int itemHeight, int buttonWidth,
                        bool ownEdge);
// Client height of a closed combo box.
int comboFieldHeight(int itemHeight, bool ownEdge);
// Height of the open drop-down: the room below the closed combo, at least
// one row, whole rows unless `noIntegral`, no more rows than items.
int dropListHeight(int room, int itemHeight, int count, bool noIntegral);
void drawDropButton(HDC hdc, const RECT& button, bool pressed, bool enabled);

} // namespace bvctl
