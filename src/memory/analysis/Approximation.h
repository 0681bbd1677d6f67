#pragma once
// Closed-form approximations of three memory matrices for the matrix window
// (the stability increase, recall and the post-lapse interval), how far one
// lies from the data, the random search for the four free parameters A..D of
// a formula, and the neighbourhood smoothing of the matrices. The parameters
// live in memory for the run only; the learning algorithms never read them.
#include <cstdint>

// Kinds of approximation (the matrix window's graph numbers).
enum : uint8_t { akStabilityIncrease = 2, akRecall = 4, akPostLapse = 6 };
// Kinds of smoothing.
enum : int { skStabilityIncrease = 1, skRecall = 3, skPostLapse = 5 };

struct TApproximationParameters {
    double A = 0, B = 0, C = 0, D = 0;
    bool operator==(const TApproximationParameters &) const = default;
};

struct TApproximationState {
    uint8_t ApproximationKind = 0;
    TApproximationParameters ApproximationParameters;
    TApproximationParameters BestApproximationParameters;
    double CurrentDeviation = 0; // percent
    double BestDeviation = 0;    // percent
    uint16_t ApproximationAttempt = 0;
    double LastApproximationRepaint = 0; // calendar date-time
};
// The one set of the program (parameters 1 each at program start).
TApproximationState &Approximation();

// The formula of the approximation kind at (Diff, L, S, R); 0 for other kinds.
double ApproximationValue(double A, double B, double C, double D, double Diff, double L, double S, double R);
// Sets the kind to the stability increase first.
double SIncApproximationValue(double A, double B, double C, double D, double Diff, double S, double R);
// The weighted root mean square error against the kind's data, in percent;
// 1e16 when there are no cases.
double ApproximationDeviation(double A, double B, double C, double D);

void InitApproximationParameters();
void RandomizeApproximationParameters();
// One coordinate search from the current parameters.
void ApproximationSearchAttempt();
// The matrix window's "Compute" for kinds 2, 4 and 6: attempts from random
// parameters until 15 in a row bring no better fit (or the window's Cancel);
// ends with "Best deviation found: " and the best deviation.
void RunApproximationSearch();

// The "Smoothing" button: every cell becomes a mean of its neighbourhood, in
// place, cells smoothed earlier feeding later ones.
void SmoothMatrixCell(int a, int b, int c, int kind);
void SmoothMatrix(int kind);
