// The collection's registries: made when a collection opens, found by their
// type code, freed when it closes; and the default fonts.
#include "database/Database.h"

#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "database/seams/PlanningServices.h"
#include "platform/AsciiCase.h"
#include "platform/ProgramFolder.h"
#include "registries/ConceptRegistry.h"
#include "registries/FontRegistry.h"
#include "registries/lexicon/Lexicon.h"
#include "registries/lexicon/TranslationRegistry.h"
#include "registries/lexicon/TwinRegistries.h"
#include "registries/media/ImageRegistry.h"
#include "registries/media/MediaRegistries.h"
#include "registries/references/ReferenceRegistry.h"
#include "registries/Registry.h"
#include "registries/RegistryTypes.h"
#include "registries/TasklistRegistry.h"
#include "registries/text/TextRegistry.h"
#include "planning/Tasklist.h"

#include <QDir>

namespace {

// The registry named by a collection setting (a translation or phonetic
// name): "None" (any case) stays itself and an empty name counts as "None";
// any other name that is no plain file name is reported and counts as "None",
// so that no registry file is ever made outside its folder.
QString registrySettingName(QString &setting, const QString &what)
{
    if (setting.isEmpty())
        return QStringLiteral("None");
    if (UpperCase(setting) == QLatin1String("NONE") || IsRegistryFileToken(setting))
        return setting;
    ErrorMsg(QStringLiteral("Invalid ") + what + QStringLiteral(" registry name: \"") + setting
             + QStringLiteral("\"\r\nA registry name cannot hold folders, \"..\", wildcards or control characters"
                              "\r\nUsing None"));
    setting = QStringLiteral("None");
    return setting;
}

} // namespace

void TDatabase::CreateRegistries()
{
    try {
        UpgradeCategoryRegistry();
        // The lexicon is made before the text registry, which is given a pointer to it. The typed
        // local variable is needed to reach that field before the object is stored in the
        // TextRegistry member.
        auto *lexicon = new TLexiconRegistry(this);
        LexiconRegistry = lexicon;
        auto *texts = new TTextRegistry(rtText, QStringLiteral("text"), this);
        texts->LexiconRegistry = lexicon;
        TextRegistry = texts;
        CommentRegistry = new TTextRegistry(rtComment, QStringLiteral("comment"), this);
        FontRegistry = new TFontRegistry(this);
        ReferenceRegistry = new TReferenceRegistry(this);
        OLERegistry = new TOLERegistry(this);
        ImageRegistry = new TImageRegistry(this);
        SoundRegistry = new TSoundRegistry(this);
        VideoRegistry = new TVideoRegistry(this);
        StyleRegistry = new TStyleRegistry(this);
        ScriptRegistry = new TScriptRegistry(this);
        BinaryRegistry = new TBinaryRegistry(this);
        // This call and the next catch their own exceptions, so a bad translation or phonetic
        // registry does not keep the registries below from being made.
        CreateTranslationRegistry();
        CreatePhoneticRegistries();
        TasklistRegistry = new TTasklistRegistry(this);
        ConceptRegistry = new TConceptRegistry(this);
        LinkRegistry = new TLinkRegistry(rtLink, QStringLiteral("link"), this);
        TemplateRegistry = new TTemplateRegistry(this);
        Tasklist.reset();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error creating registries"), &e);
    }
}

void TDatabase::CreateTranslationRegistry()
{
    // Set to null first, so that "None" and a failed creation both leave no registry.
    // RegistryFromRType then reports the missing one and gives the text registry.
    TranslationRegistry = nullptr;
    const QString name = registrySettingName(SystemTranslation, QStringLiteral("translation"));
    try {
        if (UpperCase(name) != QLatin1String("NONE"))
            TranslationRegistry = new TTranslationRegistry(name, this);
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot create translation registry\r\n") + name);
    }
}

void TDatabase::CreatePhoneticRegistries()
{
    // Null unless both twin files are found at the end. A missing pair is passed over without a
    // message; only an exception is reported.
    PhoneticRegistry = nullptr;
    const QString name = registrySettingName(Phonetics, QStringLiteral("phonetic"));
    try {
        if (UpperCase(name) == QLatin1String("NONE"))
            return;
        // The twins shipped with the program are used, and changed, as the
        // user's own copies.
        for (const QString &file : QDir(ShippedPath(QStringLiteral("phonetic"))).entryList(QDir::Files))
            if (file.size() > name.size() && SameTextAscii(file.left(name.size()), name)
                && (file[name.size()] == u'1' || file[name.size()] == u'2'))
                OwnCopyOf(ShippedPath(QStringLiteral("phonetic/") + file));
        const QString base = ProgramPath(QStringLiteral("phonetic/")) + name;
        const auto exists = [&base](const QString &suffix) { return FileExistsFast(base + suffix); };
        // The .reg files are renamed to .rtx only as a pair. With just one of them present nothing
        // moves, and the check below decides by the .rtx files alone.
        if (exists(QStringLiteral("1.reg")) && exists(QStringLiteral("2.reg")))
            for (const QString &twin : {QStringLiteral("1"), QStringLiteral("2")})
                MoveFileSafe(ResolvePathCase(base + twin + QStringLiteral(".reg")), base + twin + QStringLiteral(".rtx"));
        if (exists(QStringLiteral("1.rtx")) && exists(QStringLiteral("2.rtx")))
            PhoneticRegistry = new TTwinRegistries(name);
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot create phonetic registry\r\n") + name);
    }
}

// Each member is set to null before its object is deleted, so no dangling pointer remains and a
// second call does nothing. The text registry goes before the lexicon registry that it points to.
void TDatabase::FreeRegistries()
{
    for (TRegistry **registry :
         {&TextRegistry, &CommentRegistry, &FontRegistry, &ReferenceRegistry, &LexiconRegistry, &OLERegistry,
          &ImageRegistry, &SoundRegistry, &VideoRegistry, &StyleRegistry, &ScriptRegistry, &BinaryRegistry,
          &TemplateRegistry, &ConceptRegistry, &LinkRegistry, &TasklistRegistry})
        delete std::exchange(*registry, nullptr);
    Tasklist.reset();
    delete std::exchange(TranslationRegistry, nullptr);
    delete std::exchange(PhoneticRegistry, nullptr);
}

// An unknown code and a registry that was not created end the same way: a message, then the text
// registry. The result can still be null when TextRegistry itself is missing, for instance after
// FreeRegistries.
TRegistry *TDatabase::RegistryFromRType(int RType)
{
    TRegistry *registry = nullptr;
    switch (RType) {
    case rtText: registry = TextRegistry; break;
    case rtFont: registry = FontRegistry; break;
    case rtLexicon: registry = LexiconRegistry; break;
    case rtImage: registry = ImageRegistry; break;
    case rtSound: registry = SoundRegistry; break;
    case rtVideo: registry = VideoRegistry; break;
    case rtScript: registry = ScriptRegistry; break;
    case rtStyle: registry = StyleRegistry; break;
    case rtBinary: registry = BinaryRegistry; break;
    case rtTemplate: registry = TemplateRegistry; break;
    case rtTranslation: registry = TranslationRegistry; break;
    // The twins live inside one holder, which is null when no phonetic pair is in use, so it is
    // tested before either twin is taken.
    case rtPhonetic1: registry = PhoneticRegistry ? PhoneticRegistry->Twin1.get() : nullptr; break;
    case rtPhonetic2: registry = PhoneticRegistry ? PhoneticRegistry->Twin2.get() : nullptr; break;
    case rtComment: registry = CommentRegistry; break;
    case rtOLE: registry = OLERegistry; break;
    case rtConcept: registry = ConceptRegistry; break;
    case rtLink: registry = LinkRegistry; break;
    case rtTasklist: registry = TasklistRegistry; break;
    case rtReference: registry = ReferenceRegistry; break;
    default: break;
    }
    if (registry)
        return registry;
    ErrorMsg(QStringLiteral("Registry not initialized for RType=") + QString::number(RType)
             + QStringLiteral("\r\nClose Quorvalen!\r\nUsing text registry"));
    return TextRegistry;
}

// Translates the component type into a registry type first, so the fallback to the text registry
// applies here too.
TRegistry *TDatabase::RegistryFromCType(int CType)
{
    return RegistryFromRType(RegistryTypeOfComponent(CType));
}

// The conditional picks the member itself, not a copy, so the assignment changes AnswerFont or
// QuestionFont directly.
void TDatabase::ModifyDefaultFont(const TFont &AFont, bool IsAnswer)
{
    (IsAnswer ? AnswerFont : QuestionFont) = AFont;
}

// Replaces only the name and the character set; the size, style and colour that the caller put in
// Font stay. Without a translation font the argument is left untouched.
void TDatabase::SetTranslationFont(TFont &Font)
{
    if (TranslationFontName.isEmpty())
        return;
    Font.Name = TranslationFontName;
    Font.Charset = TranslationFontCharset;
}
