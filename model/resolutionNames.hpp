#pragma once

#include "base/Strings/rString.hpp"

#include <cstdint>

// The text of a string-table id, at most 255 characters; empty when the table has none.
RString LoadResString(uint32_t id);

// The name the user sees for a level's resolution: the special levels by their
// string-table names, the shadow-volume and edit ranges by name and offset, other levels
// by their number. LODResolToName puts "-" before the name of a negative resolution.
RString LODResolToNameAbs(float resolution);
RString LODResolToName(float resolution);
// The resolution of a typed or stored name; a leading "-" negates. A name that is
// neither a level's name nor a number gives 0.
float LODNameToResolAbs(const char *name);
float LODNameToResol(const char *name);
