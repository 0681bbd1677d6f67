// A registry held for a bulk pass: members added during the hold wait outside
// the name order and enter it together, yet every file ends byte for byte as
// adding them one by one leaves it, lookups in between find the waiting
// members, and anything that reads the order meanwhile sees them in place.
// A member with many users keeps them in a users file of its own: the users
// a pass gives it are appended together, and reading or rewriting the file
// in the middle of the pass sees them all. The files of each case are also
// compared with their digest as recorded from the program: a change that
// moves a member, a name entry or a user record shows.
#include "registries/RegistryFixture.h"

#include "core/numeric/HugeArray.h"
#include "core/numeric/Queue.h"
#include "core/numeric/RandomNumbers.h"

#include <QCryptographicHash>
#include <QDir>

namespace {

class RegistryBulk : public RegistryFixture {
protected:
    // Runs the same additions on a registry of that name, held for a bulk
    // pass or not, from the same seed; the bytes of its four files and of
    // its users files.
    QByteArray Run(const QString &name, bool held, const std::function<void(TRegistry &)> &additions)
    {
        RandSeed(99);
        {
            TRegistry registry(rtText, name);
            // Members there before the pass.
            for (const char *word : {"apple", "Mango", "kiwi", "zebra", "Banana"})
                registry.AddMemberWithUser(QString::fromLatin1(word), 2);
            // One with a users file.
            for (int user = 1; user <= MaxChainUsers + 5; ++user)
                registry.AddMemberWithUser(QStringLiteral("crowd"), 500 + user);
            if (held)
                registry.HoldForBulkPass();
            additions(registry);
            if (held) {
                EXPECT_TRUE(registry.HeldForBulkPass());
                registry.ReleaseBulkPass();
                EXPECT_FALSE(registry.HeldForBulkPass());
            }
            CheckInvariants(registry);
        }
        QByteArray bytes;
        for (const char *ext : {".ptr", ".mem", ".rtx", ".lst"})
            bytes += QByteArray(ext) + ':' + Bytes(Base(name) + QLatin1String(ext)) + '\n';
        const QDir users(Base(name) + QStringLiteral("_users"));
        EXPECT_TRUE(users.exists());
        for (const QString &file : users.entryList(QDir::Files, QDir::Name))
            bytes += file.toLatin1() + ':' + Bytes(users.filePath(file)) + '\n';
        return bytes;
    }
};

struct TAdditions {
    const char *Name;
    std::function<void(TRegistry &)> Run;
    // The SHA-256 of the files the additions leave, in hex.
    const char *Digest;
};

const TAdditions Cases[] = {
    {"names in random order, some twice, some differing only in case",
     [](TRegistry &r) {
         const char *words[] = {"pear", "Apple", "APPLE", "apple", "cherry", "pear", "Pear", "mango", "Zebra",
                                "aardvark", "kiwi", "kiwi", "", "fig", "Fig", "FIG", "date"};
         int user = 10;
         for (const char *w : words)
             r.AddMemberWithUser(QString::fromLatin1(w), user++);
     },
     "79144e2be1515cdd57a64f513ee186f840f91b8b7cc92ea2bcc636e36b8f50be"},
    {"names beyond ASCII, letters that upper-case to ASCII or to two letters, signs between the letters",
     [](TRegistry &r) {
         const char16_t *words[] = {u"\u00c4pfel", u"\u00e4pfel", u"apfel", u"Stra\u00dfe", u"STRASSE", u"strasse",
                                    u"stras", u"\u0131stanbul", u"Istanbul", u"istanbul", u"\u017fmall", u"Small",
                                    u"_under", u"[bracket", u"zebra_", u"Zebra[", u"\u00e9mile", u"Emile", u"\ufb00",
                                    u"FF", u"ff", u"\u65e5\u672c", u"\u03a9", u"\u03c9", u"a\u00c4", u"A\u00e4",
                                    u"~tilde", u"`grave", u"{brace", u"@at", u"Apple\u00c4pfel", u"APPLE"};
         int user = 30;
         for (const char16_t *w : words)
             r.AddMemberWithUser(QString::fromUtf16(w), user++);
     },
     "b78ad2a243ea28a2a3ab739f756249dd8bbfc1d921bd433de43e9ff147c9d5e8"},
    {"many names at one insertion point, in reverse order",
     [](TRegistry &r) {
         for (int i = 300; i >= 1; --i)
             r.AddMemberWithUser(QStringLiteral("between %1").arg(i, 4, 10, QChar(u'0')), i);
     },
     "7fc7110d4eeeac9d99f81724f8f3598642fcbda5096c7871cf2edb916f6ffc14"},
    {"a long run of new names, with lookups of names just added",
     [](TRegistry &r) {
         for (int i = 0; i < 2000; ++i) {
             const int k = (i * 7919) % 2000;
             r.AddMemberWithUser(QStringLiteral("word %1").arg(k), 100 + i);
             if (i % 50 == 0)
                 r.AddMemberWithUser(QStringLiteral("word %1").arg((i * 7919 + 13) % 2000 < k ? k : 0), 5);
         }
     },
     "4542d8a0b9e0f59d1a733d81db3c827b7125163cb9157ace00b2a1989aaf4469"},
    {"the order read and changed in the middle of the pass",
     [](TRegistry &r) {
         for (int i = 0; i < 40; ++i)
             r.AddMemberWithUser(QStringLiteral("early %1").arg(i), i + 1);
         int position = 0;
         EXPECT_TRUE(r.FindPosition(QStringLiteral("early 17"), position));
         EXPECT_EQ(r.GetName(position), QStringLiteral("early 17"));
         // A member's last user leaves: it goes from the order.
         int doomed = position;
         r.RemovePositionUser(doomed, 18);
         for (int i = 0; i < 40; ++i)
             r.AddMemberWithUser(QStringLiteral("late %1").arg(i), i + 1);
         int gone = 0;
         EXPECT_FALSE(r.FindPosition(QStringLiteral("early 17"), gone));
     },
     "0d53239f017a90a8cd7ae928f13a3b88a7377ed10e645429c84483fd819c4850"},
    {"users files grown, read, cut and folded back in the middle of the pass",
     [](TRegistry &r) {
         // The member that had a users file before the pass, and a new one
         // that gets one during the pass.
         for (int i = 1; i <= 3 * MaxChainUsers; ++i) {
             int crowd = r.AddMemberWithUser(QStringLiteral("crowd"), 2000 + i);
             const int throng = r.AddMemberWithUser(QStringLiteral("throng"), 4000 + i);
             if (i % 50 == 0) {
                 const int users = r.GetUserCount(crowd);
                 r.RemovePositionUser(crowd, 2000 + i - 7);
                 TQueue list(QString(), InMemory);
                 EXPECT_EQ(r.GetUserListExt(crowd, list, true), users - 1);
                 EXPECT_EQ(list.GetItem(list.Size), 2000 + i);
                 EXPECT_EQ(r.GetUserCount(throng), i);
             }
         }
         // A member whose users file empties below the fold goes back to a
         // chain, and then grows a file again.
         int few = 0;
         for (int i = 1; i <= MaxChainUsers + 2; ++i)
             few = r.AddMemberWithUser(QStringLiteral("few"), 6000 + i);
         for (int i = 1; i <= MaxChainUsers - FoldUserCount + 5; ++i) {
             int at = few;
             r.RemovePositionUser(at, 6000 + i);
         }
         for (int i = 1; i <= MaxChainUsers; ++i)
             r.AddMemberWithUser(QStringLiteral("few"), 7000 + i);
         TQueue list(QString(), InMemory);
         r.GetUserListExt(few, list, true);
         EXPECT_EQ(list.Size, r.GetUserCount(few));
     },
     "4dff734e529bf9fe753261b6da21ce57c66981228d7d0ab35bf373b9b913f380"},
};

} // namespace

TEST_F(RegistryBulk, AHeldRegistryEndsAsAddingMembersOneByOneLeavesIt)
{
    for (const TAdditions &c : Cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray plain = Run("Plain", false, c.Run);
        const QByteArray held = Run("Held", true, c.Run);
        EXPECT_GT(plain.size(), 40);
        EXPECT_TRUE(plain == held) << plain.toHex().left(400).toStdString() << "\n"
                                   << held.toHex().left(400).toStdString();
        EXPECT_EQ(QCryptographicHash::hash(held, QCryptographicHash::Sha256).toHex().toStdString(), c.Digest);
    }
}

TEST_F(RegistryBulk, WaitingMembersAreFoundAndTakeTheirPlaceWhenTheOrderIsRead)
{
    TRegistry registry(rtText, "Words");
    for (const char *word : {"b", "d", "f"})
        registry.AddMemberWithUser(QString::fromLatin1(word), 1);
    registry.HoldForBulkPass();
    const int c = registry.AddMemberWithUser("c", 2);
    const int a = registry.AddMemberWithUser("a", 3);
    // The same name again is the same member, with one more user.
    EXPECT_EQ(registry.AddMemberWithUser("c", 4), c);
    EXPECT_EQ(registry.GetUserCount(c), 2);
    EXPECT_EQ(registry.RegistrySize[0], 5);
    // Reading the order brings the waiting members in, in name order.
    QStringList order;
    for (int i = 1; i <= registry.RegistrySize[0]; ++i) {
        int position = registry.GetPosition(i);
        order << registry.GetName(position);
    }
    EXPECT_EQ(order, QStringList({"a", "b", "c", "d", "f"}));
    EXPECT_EQ(registry.GetIndex(a), 1);
    // Members added after that wait again and are found by name.
    const int e = registry.AddMemberWithUser("e", 5);
    int found = 0;
    EXPECT_TRUE(registry.FindPosition("e", found));
    EXPECT_EQ(found, e);
    registry.ReleaseBulkPass();
    EXPECT_EQ(Numbers(Bytes(Base("Words") + ".ptr")).size(), 6);
    EXPECT_EQ(Order(registry), QStringList({"a", "b", "c", "d", "e", "f"}));
    CheckInvariants(registry);
}
