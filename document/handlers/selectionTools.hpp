// The selections the document's selection handlers build before they hand them to a
// CISelect: the selection store's operators, faces and points by flag value, points in
// more than three named selections, and the pin cull from every point of a named
// selection.
#pragma once

#include "model/selection.hpp"

#include <cstdint>

class ObjectData;

// The operators of the selection store S with the current selection C, by command id:
// 33830 Recall (S unchanged), 33831 Copy (S = C), 33832 Complement (S minus C), 33833
// Union (S plus C), 33834 Intersection (S and C), 33835 Complement of Inters ((S plus C)
// minus (S and C)). Weight by weight and flag by flag as the model's operators work.
void ApplyStoreOperator(int32_t id, Selection &store, const Selection &current);
// Same owner, the same weight for every point and the same flag for every face.
bool SameSelection(const Selection &a, const Selection &b);

// The typed text as a hexadecimal value: 0-9, a-f and A-F each shift in a digit; every
// other character is skipped ("2000 0000" and "20000000" are one value).
uint32_t ParseFlagsHex(const char *text);
// Faces whose flags equal the value with bits 12 to 15 ignored on both sides, and points
// whose flags equal it exactly.
void SelectByFlags(const ObjectData &level, uint32_t value, Selection &out);

// The selected points of the current selection that have a non-zero weight in more than
// three named selections, fully selected; false when there is none.
bool SelectPointsInManySelections(const ObjectData &level, Selection &out);

// The intersection of the pin-cull selections from every point of the named selection
// (in index order); empty when the selection has no point. The level is not changed.
// False when the level has no selection of that name.
bool MultiplePinCull(const ObjectData &level, const char *name, Selection &out);
