#pragma once
// The memory model kept between runs: nine raw little-endian images of its
// arrays in the alg17 folder of the collection, without header or checksum.
//
//   StabilityIncrease.dat        SIncMatrix, 9261 doubles
//   StabilityIncreaseCases.dat   SIncCases, 9261 signed 32-bit
//   Recall.dat                   RecallMatrix
//   RecallCases.dat              RecallCases
//   ForgettingCurve.dat          FirstCurveRecall, then FirstCurveCases (36 each)
//   FirstInterval.dat            PostLapseRecall, then PostLapseCases (15876 each)
//   DifficultyDistribution.dat   DifficultyDistribution (20)
//   SleepRecall.dat              SleepRecall, 625 doubles
//   SleepRecallCases.dat         SleepRecallCases (625)
//
// The files form five groups: the four matrices (read only when all four
// exist), the first curve, the post-lapse curves, the difficulty distribution
// and the sleep recall (read only when both exist). A file shorter than its
// records fails to read; a longer one has its records read and the rest
// ignored. A group that was present but could not be read in full keeps its
// files as "<name>.bak" when the next write replaces them, so that one failed
// read does not cost the learned matrices.
//
// Both functions report their own failures and go on with the next group.
#include <QString>
#include <QStringList>

class TMemoryModel;

// The file names of the nine files, in the order they are written.
QStringList MemoryFileNames();

// Deletes an obsolete "algorithm" folder of the collection (asking first),
// creates alg17 when missing, clears the model and reads the files into it.
void ReadMemoryData(TMemoryModel &model, const QString &collectionFolder);
// Writes all nine files into alg17 (created when missing), each by a
// whole-file rewrite.
void WriteMemoryData(TMemoryModel &model, const QString &collectionFolder);
