// Translation files: a language file read into the translation table, which
// then holds texts of at most 255 bytes and reads back the same once saved.
#include "fuzz/targets/TargetKit.h"

#include "core/Scopes.h"
#include "mainwindow/Translation.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/ProgramFolder.h"
#include "support/ServiceDoubles.h"

#include <QDir>
#include <QFile>

namespace {

// The program folder in the scratch folder, a translated interface, and the
// English table put back afterwards.
class TTranslationScope {
public:
    TTranslationScope() : FName(ProgramSettings.LocalizationName, QStringLiteral("FUZZ"))
    {
        QDir().mkpath(GetTranslationDirectory());
    }
    ~TTranslationScope() { ResetTranslationToEnglish(); }

private:
    TServiceDoubles FDoubles;
    TValueScope<QString> FName;
};

void run(const QByteArray &input)
{
    TTranslationScope scope;
    {
        QFile f(GetTranslationDirectory() + QStringLiteral("/FUZZ.tra"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(input);
    }
    ReadTranslationTable(QStringLiteral("FUZZ"), false);
    const TTranslationTable read = TranslationTable();
    for (const QString &text : read.Translation)
        EXPECT_LE(text.toUtf8().size(), 255);
    ASSERT_TRUE(SaveTranslationTable(GetTranslationDirectory() + QStringLiteral("/AGAIN.tra")));
    ResetTranslationToEnglish();
    ReadTranslationTable(QStringLiteral("AGAIN"), false);
    const TTranslationTable &again = TranslationTable();
    EXPECT_EQ(again.Translation, read.Translation);
    EXPECT_EQ(again.InterfaceFont, read.InterfaceFont);
}

QList<QByteArray> seeds()
{
    TTranslationScope scope;
    QList<QByteArray> seeds;
    ResetTranslationToEnglish();
    TTranslationTable &t = TranslationTable();
    t.Translation[0] = QStringLiteral("&Nowa kolekcja");
    t.Translation[5] = QString::fromUtf8("Zażółć gęślą jaźń");
    t.Translation[9] = QString(300, u'x');
    const QString file = GetTranslationDirectory() + QStringLiteral("/SEED.tra");
    if (SaveTranslationTable(file)) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            seeds << f.readAll();
    }
    return seeds;
}

} // namespace

extern const TFuzzTarget TranslationFileTarget{"translation", run, seeds};
