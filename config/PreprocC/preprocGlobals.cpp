// The preprocessor's process-wide "not found" elements. They live here, apart from the
// preprocessor, so that a program's start-up order can place them.
#include "config/PreprocC/preproc.hpp"

namespace
{
// Named "00NULL00", with no value.
Preproc::MacroParam GParamNotFound;
// An empty define record.
Preproc::DefineSymb GDefineNotFound;
} // namespace

const Preproc::MacroParam &PreprocParamNotFound() { return GParamNotFound; }
const Preproc::DefineSymb &PreprocDefineNotFound() { return GDefineNotFound; }

template <>
const Preproc::MacroParam &Preproc::ParamMap::Null()
{
  return PreprocParamNotFound();
}

template <>
const Preproc::DefineSymb &Preproc::DefineMap::Null()
{
  return PreprocDefineNotFound();
}
