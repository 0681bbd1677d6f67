#pragma once
// Test helper: while it lives, the program's random numbers come from a
// script of draws, in order; once the script is used up every draw is 0.5.
#include "core/numeric/RandomNumbers.h"

#include <deque>
#include <utility>

class TScriptedRandom {
public:
    TScriptedRandom()
    {
        SetRandomForTesting([this] {
            if (FDraws.empty())
                return 0.5;
            const double u = FDraws.front();
            FDraws.pop_front();
            return u;
        });
    }
    ~TScriptedRandom() { SetRandomForTesting({}); }
    TScriptedRandom(const TScriptedRandom &) = delete;
    TScriptedRandom &operator=(const TScriptedRandom &) = delete;

    // The next draws (replacing those not yet drawn).
    void Script(std::deque<double> draws) { FDraws = std::move(draws); }
    // The scripted draws not yet drawn.
    size_t Left() const { return FDraws.size(); }

private:
    std::deque<double> FDraws;
};
