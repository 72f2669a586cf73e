#pragma once
// The reader of the universal text model format that scripts use, with the script side's
// own table of level names: fixed English names compared without regard to case, and the
// reverse naming of resolutions.

#include "formats/qzTxtImport.hpp"

class CQzTXTImportDefault : public CQzTXTImport
{
public:
  // "Geometry", "Memory" ... (any case) give their resolutions; "-" before a name negates
  // it; "ShadowVolume" and "Edit" (as written) followed by a number give 10000 and 20000
  // plus the number; any other name its leading decimal number, 0 when there is none.
  float NameToResolution(const char *name) override;
  // The special levels by their bands, "View - Gunner" and its neighbours, "ShadowVolume
  // 5.000", "Edit 1.000", else "%7.3f".
  RString ResolutionToName(float resolution) override;

private:
  static float AbsoluteResolution(const char *name);
};
