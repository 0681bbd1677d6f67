#include "registries/lexicon/Lexicon.h"

#include "core/text/Letters.h"
#include "database/CollectionSettings.h"
#include "registries/Registry.h"
#include "registries/text/TextRegistry.h"

#include <functional>

bool LexiconSwitch = true;

namespace {

// Calls each for every word of text.
void forEachWord(const QString &text, const std::function<void(const QString &)> &each)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !SpecialChars.contains(text[i]))
            continue;
        if (i > start)
            each(text.mid(start, i - start));
        start = i + 1;
    }
}

} // namespace

void AddToLexicon(TRegistry &lexicon, const QString &text, int position)
{
    if (!LexiconSwitch)
        return;
    forEachWord(text, [&](const QString &word) { lexicon.AddMemberWithUser(word, position); });
}

void RemoveFromLexicon(TRegistry &lexicon, const QString &text, int position)
{
    if (!LexiconSwitch)
        return;
    bool shut = false;
    lexicon.OpenRegistryFiles(shut);
    forEachWord(text, [&](const QString &word) {
        int member = 0;
        if (lexicon.FindPosition(word, member))
            lexicon.RemovePositionUser(member, position);
    });
    lexicon.CloseRegistryFiles(shut);
}

bool IsTextRegistered(TRegistry *lexicon, TRegistry &texts, int position)
{
    auto *textRegistry = dynamic_cast<TTextRegistry *>(&texts);
    const bool compiled = SettingsInForce.CompileLexicon && textRegistry && textRegistry->LexiconRegistry;
    if (!compiled || !lexicon || position == 0)
        return true;
    int at = position;
    const QString text = texts.GetName(at);
    bool shut = false;
    lexicon->OpenRegistryFiles(shut);
    bool registered = true;
    forEachWord(text, [&](const QString &word) {
        if (!registered)
            return;
        int member = 0;
        if (!lexicon->FindPosition(word, member)) {
            lexicon->RegistrationWarning(0, word, position);
            registered = false;
        } else if (!lexicon->IsRegistered(member, position, true)) {
            registered = false;
        }
    });
    lexicon->CloseRegistryFiles(shut);
    return registered;
}

QString GetWordTranscription(const QString &word)
{
    return QStringLiteral("?");
}
