// The globals unit of a test program built, as a program is, on the base, configuration
// and model libraries (base/Common/startupStep.hpp): every library's step files in one
// sequence, each step in the gap where its number belongs.
#include "base/Common/startupSteps01to04.inl"
#include "config/PreprocC/startupStep11.inl"
#include "base/Common/startupStep44.inl"
#include "base/Common/startupStep52.inl"
#include "base/Common/startupSteps54to56.inl"
#include "config/ParamFile/startupSteps67to72.inl"
#include "config/PreprocC/startupStep77.inl"
#include "base/Common/startupStep81.inl"
#include "model/startupStep88.inl"
