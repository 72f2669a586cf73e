#pragma once
// The transform frame's arithmetic, apart from the document that keeps the frame (rows X,
// Y and Z axis with w 0, then the origin, the pin, with w 1): its direction from selected
// faces, its placement from a proxy triangle, and the local axis read back from a
// selection stored with it.

class ObjectData;

// Orients the frame by the selected faces of the level, keeping its mean axis length
// (1 when that is below 0.00001) and its origin. The first selected face's raw normal
// starts the main direction N; a later face's normal is added to N when the cosine of
// its angle to N is at least 0.7, to the side direction S when the cosine lies above
// -0.95 (faces turned further away are left out). Without a side face S is the world Y
// axis, or the world Z axis when N lies within about 18 degrees of Y. Then X = N x S,
// Y = X x N (both normalised) and Z = Y x X, which is N normalised. False, with the
// frame unchanged, when no face is selected.
bool DirectionFromFaces(float frame[4][4], const ObjectData &level);

// The frame becomes the placement of the proxy triangle that is the level's first
// selected face (its axes and its position); false, with the frame unchanged, when no
// face is selected.
bool FrameFromProxy(float frame[4][4], const ObjectData &level);

// The local axis stored with a selection: the first face that is not selected itself,
// whose flags hold all of bits 25 to 31 and all of whose points are selected gives its
// placement to the frame. False, with the frame unchanged, when there is none.
bool ReadBackLocalAxis(float frame[4][4], const ObjectData &level);
