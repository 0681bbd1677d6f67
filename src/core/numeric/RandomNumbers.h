#pragma once
// The program's one pseudo-random generator. Every random choice of the
// program's rules (probes for a free element number, random picks) draws from
// it, so a test that seeds it sees the same choices every run.
#include <cstdint>
#include <functional>

// Seeds the generator (tests); the program starts it from a random seed.
void RandSeed(uint32_t seed);
// A number in [0, 1).
double Random();
// Tests: Random() answers from source instead of the generator (an empty
// source brings the generator back).
void SetRandomForTesting(std::function<double()> source);
// A whole number in 0..n - 1; 0 for n below 1.
int RandomInt(int n);
