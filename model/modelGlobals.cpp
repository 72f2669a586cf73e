// The model library's steps for a program that brings no globals unit of its own (the
// test, fuzz and benchmark programs of the libraries): its step files in their order
// (see base/Common/startupStep.hpp).
//
// A program with its own globals unit includes these step files there, in the gaps of
// the other libraries' steps where their numbers belong, and so defines every global
// defined here: the linker then never takes this unit from the library, and a program
// never gets two copies of a process-wide object (a unit that defined only some of them
// would fail to link with the others defined twice, by design).
#include "model/startupStep88.inl"
