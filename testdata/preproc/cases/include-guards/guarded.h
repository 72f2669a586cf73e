/*
 * Yields its text once; GUARDED_H, set on first inclusion, empties repeats.
 */
#ifndef GUARDED_H
#define GUARDED_H
#define G guarded
once
#endif
