// Every fuzz target's seeds, and every input that once made a target fail
// (kept in fuzz/regressions/<target>/), fed to the target again: a reader
// that breaks on one of them fails here in the normal test run.
#include "fuzz/FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString RegressionFolder = QStringLiteral(QV_FUZZ_REGRESSIONS);

std::vector<std::string> targetNames()
{
    std::vector<std::string> names;
    for (const TFuzzTarget *target : FuzzTargets())
        names.emplace_back(target->Name);
    return names;
}

const TFuzzTarget &targetNamed(const std::string &name)
{
    const TFuzzTarget *target = FindFuzzTarget(QString::fromStdString(name));
    EXPECT_NE(target, nullptr) << name;
    return *target;
}

void feed(const TFuzzTarget &target, const QByteArray &input)
{
    const QStringList broken = RunFuzzInput(target, input);
    EXPECT_TRUE(broken.isEmpty()) << broken.join(u'\n').toStdString();
}

// The seeds of a target are replayed in a few shares (seed i in share
// i mod SeedShares), for some targets write many seeds that each take a
// whole collection.
constexpr int SeedShares = 4;

class FuzzSeeds : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(FuzzSeeds, TheSeedsWrittenByTheProgramHold)
{
    PrepareFuzzing();
    const auto &[name, share] = GetParam();
    const TFuzzTarget &target = targetNamed(name);
    const QList<QByteArray> seeds = target.Seeds();
    EXPECT_FALSE(seeds.isEmpty());
    for (int i = share; i < seeds.size(); i += SeedShares) {
        SCOPED_TRACE("seed " + std::to_string(i + 1));
        feed(target, seeds[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzSeeds,
                         ::testing::Combine(::testing::ValuesIn(targetNames()), ::testing::Range(0, SeedShares)),
                         [](const ::testing::TestParamInfo<std::tuple<std::string, int>> &info) {
                             return std::get<0>(info.param) + "_" + std::to_string(std::get<1>(info.param) + 1);
                         });

class FuzzReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzReplay, EveryKeptInputHolds)
{
    PrepareFuzzing();
    const TFuzzTarget &target = targetNamed(GetParam());
    const QDir folder(RegressionFolder + u'/' + QString::fromLatin1(target.Name));
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        feed(target, f.readAll());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(targetNames()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

TEST(FuzzRegressions, EveryFolderNamesATarget)
{
    for (const QString &name : QDir(RegressionFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_NE(FindFuzzTarget(name), nullptr) << name.toStdString();
}

} // namespace
