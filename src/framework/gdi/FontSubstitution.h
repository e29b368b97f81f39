#pragma once
// Documents name Windows faces. They are kept as stored; only drawing asks
// for an installed stand-in of the same metrics.
#include "framework/core/CString.h"

// The face to draw with for a stored face name; unknown faces are returned unchanged.
CString SubstituteFace(const CString& storedFace);

// The width, in percent of the stand-in's own, at which a stored face draws:
// 100 but for narrow faces whose stand-in is the regular face.
int SubstituteStretch(const CString& storedFace);

// Windows weights 0..1000 to the drawn weight: 0 (don't care), 300 and 400 draw regular.
int DrawnWeight(int lfWeight);

// Whether text in the stored face can be drawn as the documents expect: the
// face or its stand-in is installed (fontconfig knows the family), or it is
// one of the music fonts that are built in.
bool IsFaceInstalled(const CString& storedFace);
