/*
 * Keeps a registry of lower-case words, each with the positions of the texts that use it. GetWord
 * cuts a text into words for adding, removing and verifying, so the three agree on what a word is.
 * Those three do nothing when the CompileLexicon setting is off, and they work between
 * OpenRegistryFiles and CloseRegistryFiles. BrowseTextUsers goes the other way, from a word's
 * position to a subset of its texts, which it opens for browsing.
 */
#include "registries/lexicon/Lexicon.h"

#include "core/dialogs/ProgressBox.h"
#include "core/Messages.h"
#include "core/numeric/Queue.h"
#include "core/ProcessValues.h"
#include "core/Services.h"
#include "core/text/Letters.h"
#include "core/text/StrUtils.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"

#include <memory>

namespace {

bool isSeparator(QChar c)
{
    return SpecialChars.contains(c);
}

} // namespace

// Cuts the first word off Phrase and returns it. With blank and comma as separators, " ab, cd"
// gives "ab" and leaves "cd". An empty result means that Phrase held nothing but separators and is
// now empty too.
QString GetWord(QString &Phrase)
{
    QString word;
    while (word.isEmpty() && !Phrase.isEmpty()) {
        qsizetype i = 0;
        while (i < Phrase.size() && isSeparator(Phrase[i]))
            ++i;
        qsizetype end = i;
        while (end < Phrase.size() && !isSeparator(Phrase[end]))
            ++end;
        word = Phrase.mid(i, end - i);
        // Separators after the word go as well, so Phrase is empty right after its last word and
        // the callers' loops end without an extra empty word.
        while (end < Phrase.size() && isSeparator(Phrase[end]))
            ++end;
        Phrase.remove(0, end);
    }
    return word;
}

bool CompileLexicon()
{
    return SettingsInForce.CompileLexicon;
}

void TLexiconRegistry::AddToLexicon(const QString &TheText, int Posit)
{
    if (!CompileLexicon())
        return;
    QString rest = TheText;
    std::unique_ptr<TProgressBox> box;
    // Declared outside the try block because the handler must pass the same flag to
    // CloseRegistryFiles, even when the opening itself threw.
    bool shut = false;
    try {
        if (TheText.size() > 80000) {
            box = std::make_unique<TProgressBox>(MainForm());
            int last = 0;
            // The last position serves just the caption; it stays 0 when there is no text
            // registry.
            if (TDatabase *db = Owner(); db && db->TextRegistry)
                last = db->TextRegistry->GetLastPosition();
            box->Show(QStringLiteral("Lexicon (") + QString::number(Posit) + QStringLiteral(" of ")
                          + QString::number(last) + QStringLiteral(")=") + ShortenString(TheText, 50),
                      TheText.size());
        }
        OpenRegistryFiles(shut);
        int64_t done = 0;
        while (!rest.isEmpty()) {
            // The lower case must match the removal and the verification below, or their lookups
            // would miss the words stored here.
            const QString word = GetWord(rest).toLower();
            if (word.isEmpty())
                continue;
            AddMemberWithUser(word, Posit);
            if (box) {
                done += word.size();
                if (done % 150 == 0) {
                    box->ShowDone(double(done));
                    // A break ends the loop but undoes nothing: words added so far stay in the
                    // lexicon, and the files are closed as usual.
                    if (box->Break())
                        break;
                }
            }
        }
        box.reset();
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        // The progress box goes before the error is reported. The text in the report is what
        // remained after the word being handled, since GetWord had already cut that word off.
        box.reset();
        CloseRegistryFiles(shut);
        RegistryError(QStringLiteral("Cannot add to lexicon\r\n") + rest, &e);
    }
}

void TLexiconRegistry::RemoveFromLexicon(const QString &TheText, int Posit)
{
    if (!CompileLexicon())
        return;
    QString rest = TheText;
    bool shut = false;
    try {
        OpenRegistryFiles(shut);
        while (!rest.isEmpty()) {
            const QString word = GetWord(rest).toLower();
            int member = 0;
            // FindPosition supplies the member number, so it must run before the test against 0.
            // Unknown words are passed over; a word that occurs twice in the text is looked up
            // again each time.
            if (!word.isEmpty() && FindPosition(word, member) && member != 0)
                RemovePositionUser(member, Posit);
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        CloseRegistryFiles(shut);
        RegistryError(QStringLiteral("Cannot remove from lexicon\r\n") + rest, &e);
    }
}

bool TLexiconRegistry::IsTextRegistered(TRegistry &TextRegistry, int Posit)
{
    // With the lexicon switched off there is nothing to verify, so the text counts as registered.
    if (!CompileLexicon())
        return true;
    bool result = true;
    std::unique_ptr<TProgressBox> box;
    bool shut = false;
    try {
        // GetName works on a copy, which keeps Posit unchanged for the warning and the
        // IsRegistered call below.
        int at = Posit;
        const QString text = TextRegistry.GetName(at);
        if (text.size() > 1000) {
            box = std::make_unique<TProgressBox>(MainForm());
            box->Show(QStringLiteral("Verifying registration: ") + text.left(30), text.size());
        }
        OpenRegistryFiles(shut);
        QString rest = text;
        while (!rest.isEmpty()) {
            if (box) {
                box->ShowDone(double(text.size() - rest.size()));
                // After a break the result is still true, meaning that no unregistered word had
                // been met up to that point.
                if (box->Break())
                    break;
            }
            const QString word = GetWord(rest).toLower();
            if (word.isEmpty())
                break;
            int member = 0;
            // The first failure settles the answer and ends the check. A word missing from the
            // lexicon also raises a warning here, before its users are looked at.
            if (!FindPosition(word, member) || member == 0) {
                RegistrationWarning(0, word, Posit);
                result = false;
                break;
            }
            if (!IsRegistered(member, Posit, true)) {
                result = false;
                break;
            }
        }
        CloseRegistryFiles(shut);
    } catch (const std::exception &e) {
        CloseRegistryFiles(shut);
        RegistryError(QStringLiteral("Error verifying text lexical registration"), &e);
    }
    return result;
}

bool TLexiconRegistry::BrowseTextUsers(int Posit)
{
    TDatabase *db = Owner();
    TRegistry *texts = db ? db->TextRegistry : nullptr;
    if (!texts)
        return false;
    TSubsetNo subset = 0;
    if (!texts->GetNextSubset(subset))
        return false;
    try {
        TQueue users(QString(), InMemory);
        GetSiftedUserList(Posit, users);
        {
            TProgressBox box(MainForm());
            box.Show(QStringLiteral("Browsing text users"), users.Size);
            // The subset's old members are released before its file is written, and SetSubset
            // comes last so that it selects the subset with the new list in place.
            texts->FreeMembers(subset);
            users.SaveToFile(texts->GetSubsetFileName(subset));
            texts->SetSubset(subset);
        }
        const QString file = db->GetSubsetPath() + QStringLiteral("/lexicon.sub");
        // Runs while the subset is still selected; the selection is reset to 0 only afterwards,
        // and before the browser opens.
        texts->GenerateElementSubset(file, QStringLiteral("Lexicon"));
        texts->SetSubset(0);
        return Services().MainWindow().BrowseElements(file);
    } catch (const std::exception &e) {
        // Resets the selection here too, so that a failure midway doesn't leave the text registry
        // on the temporary subset.
        texts->SetSubset(0);
        RegistryError(QStringLiteral("Cannot browse text users"), &e);
        return false;
    }
}
