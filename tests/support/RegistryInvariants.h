#pragma once
// What every registry must keep true, checked from its files: subset 0 lists
// the live, unredirected members once each in name order, and a member's use
// count equals the length of its user list but for the uses that list no
// user (countOnly gives those of each member that has them; a member in
// mayCountMore may have more such uses; a lexicon member lists at most 499);
// a member's chain head is set exactly while its users are in its chain; and
// the name order holds (ExpectNameOrder).
#include "registries/Registry.h"

#include "core/numeric/Queue.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

// Subset 0 lists its members in the order of the names that the registry
// gives back for them: upper-cased forms first, names equal that way
// descending by their own code units.
inline void ExpectNameOrder(TRegistry &registry)
{
    SCOPED_TRACE(registry.RegistryName.toStdString());
    const TSubsetNo subset = registry.SubsetNo;
    registry.SetSubset(0);
    QString previous;
    for (int i = 1; i <= registry.RegistrySize[0]; ++i) {
        int position = registry.GetPosition(i);
        const int member = position;
        const QString name = registry.GetName(position);
        if (i > 1) {
            const int upper = previous.toUpper().compare(name.toUpper());
            EXPECT_TRUE(upper < 0 || (upper == 0 && previous.compare(name) >= 0))
                << "name order at " << i << ": \"" << previous.toStdString() << "\" before \"" << name.toStdString()
                << "\" (member " << member << ")";
        }
        previous = name;
    }
    registry.SetSubset(subset);
}

inline void ExpectSoundRegistry(TRegistry &registry, const QMap<int, int> &countOnly = {},
                                const QSet<int> &mayCountMore = {})
{
    SCOPED_TRACE(registry.RegistryName.toStdString());
    const TSubsetNo subset = registry.SubsetNo;
    registry.SetSubset(0);
    ASSERT_EQ(registry.LastPosition, registry.GetLastPosition());
    QFile file(registry.GetRegistryFileName() + QStringLiteral(".mem"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray mem = file.readAll();
    QList<int> live;
    for (int p = 1; p <= registry.LastPosition; ++p) {
        const TRegistryMemberRecord r = MemberRecordFromBytes(
            mem.mid(qsizetype(p - 1) * RegistryMemberRecordSize, RegistryMemberRecordSize));
        if (r.TextPtr == 0)
            continue;
        if (r.Redirect == redNone)
            live << p;
        TQueue queue(QString(), InMemory);
        registry.GetFullUserList(p, queue);
        if (registry.TheType == rtLexicon && r.UserCount > MaxLexiconUsers)
            EXPECT_EQ(queue.Size, MaxLexiconUsers) << "member " << p;
        else if (mayCountMore.contains(p))
            EXPECT_GE(r.UserCount, queue.Size + countOnly.value(p)) << "member " << p;
        else
            EXPECT_EQ(r.UserCount, queue.Size + countOnly.value(p)) << "member " << p;
        EXPECT_EQ(r.UserListHead != 0, queue.Size > 0 && !QFile::exists(registry.UsersFileName(p)))
            << "member " << p;
    }
    QList<int> order;
    for (int i = 1; i <= registry.RegistrySize[0]; ++i)
        order << registry.GetPosition(i);
    QList<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, live) << "subset 0 holds every live, unredirected member once";
    ExpectNameOrder(registry);
    registry.SetSubset(subset);
}
