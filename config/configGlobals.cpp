// The configuration library's steps for a program that brings no globals unit of its own
// (the test, fuzz and benchmark programs of the libraries): its step files in their
// order, with nothing between them (see base/Common/startupStep.hpp).
//
// A program with its own globals unit includes these step files there, in the gaps of
// the other libraries' steps where their numbers belong, and so defines every global
// defined here: the linker then never takes this unit from the library. Including only
// some of them is a link error by design: the linker takes this unit for a missing
// global and finds the others defined twice, so a program never runs with two copies of
// a process-wide object, nor with some of this library's steps out of their places.
#include "config/PreprocC/startupStep11.inl"
#include "config/ParamFile/startupSteps67to72.inl"
#include "config/PreprocC/startupStep77.inl"
