// The repair of a phonetic pair: every user and every partner of a member must
// list that member among its own users in the other twin.
#include "database/repair/CollectionRepair.h"

#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "registries/lexicon/TwinRegistries.h"

#include <memory>

// Checks one direction only: for each source position p, the users and partner of p are gathered
// from source, and p is added to the target users of each one that lacks it. If 5 has user 8 in
// source, 8 must have user 5 in target. A full repair needs a second call with the registries
// swapped.
void RecoverTwinUsers(TRegistry &source, TRegistry &target, int offset)
{
    TProgressBox *box = ProgressBox;
    const int last = source.GetLastPosition();
    for (int p = 1; p <= last; ++p) {
        // Progress and the break request are handled at every tenth position; links added before a
        // break stay.
        if (p % 10 == 0 && box) {
            box->ShowDone(offset + p);
            if (box->Break())
                return;
        }
        if (source.IsDeleted(p))
            continue;
        TQueue list(QString(), InMemory);
        source.GetFullUserList(p, list);
        // Slot 0 means no partner, which is reported but not repaired; the users are still
        // checked.
        const int partner = source.SlotFromPosition(p);
        if (partner != 0)
            list.Add(partner, NotUnique);
        else if (box)
            box->Report(QStringLiteral("Warning! No association for ") + source.MemberStr(p), false);
        for (int i = 1; i <= list.Size; ++i) {
            int x = list.GetItem(i);
            TQueue users(QString(), InMemory);
            target.GetFullUserList(x, users);
            if (users.InQueue(p))
                continue;
            const QString label = target.MemberStr(x);
            target.AddPositionUser(x, p);
            if (box)
                box->Report(QStringLiteral("Cannot find ") + source.MemberStr(p) + QStringLiteral(" among users of ")
                                + label,
                            true);
        }
    }
}

void RecoverTwinRegistries(TTwinRegistries &twins, uint8_t direction)
{
    // RecoverTwinUsers reads this global, so the earlier box is kept and put back after the catch,
    // on failure too.
    TProgressBox *previous = ProgressBox;
    std::unique_ptr<TProgressBox> box;
    try {
        box = std::make_unique<TProgressBox>();
        ProgressBox = box.get();
        TRegistry &words = *twins.Twin1;
        TRegistry &sounds = *twins.Twin2;
        box->ShowFileReport(QStringLiteral("Recovering twin registry"),
                            int64_t(words.GetLastPosition()) + sounds.GetLastPosition());
        bool wordsOpened = false, soundsOpened = false;
        words.OpenRegistryFiles(wordsOpened);
        sounds.OpenRegistryFiles(soundsOpened);
        if (direction == 2) {
            RecoverTwinUsers(sounds, words, 0);
            // The offset continues the bar where the first pass ended: with 300 sounds, position
            // 10 shows as 310.
            RecoverTwinUsers(words, sounds, sounds.GetLastPosition());
        } else {
            RecoverTwinUsers(words, sounds, 0);
            RecoverTwinUsers(sounds, words, words.GetLastPosition());
        }
        sounds.CloseRegistryFiles(soundsOpened);
        words.CloseRegistryFiles(wordsOpened);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error recovering twin registry"));
    }
    box.reset();
    ProgressBox = previous;
}
