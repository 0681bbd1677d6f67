// The text registry's rich texts: saving an article of n paragraphs from a
// rich edit into the RTF store (through the codec and the temporary RTF file;
// the text fits its old bytes, so the store does not grow) and showing it in
// a rich edit again. Both grow with the text, not with the store.
#include "BenchSupport.h"

#include "registries/text/TextRegistry.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <benchmark/benchmark.h>

namespace {

// An article of n paragraphs with bold, coloured and accented words.
void fillArticle(QTextEdit &edit, int n)
{
    QTextCursor cursor(edit.document());
    QTextCharFormat plain, bold, red;
    bold.setFontWeight(QFont::Bold);
    red.setForeground(Qt::red);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("Paragraph %1 of the article, caf\u00e9 and ").arg(i), plain);
        cursor.insertText(QStringLiteral("bold words"), bold);
        cursor.insertText(QStringLiteral(" then "), plain);
        cursor.insertText(QStringLiteral("red \u20ac words"), red);
        cursor.insertText(QStringLiteral(" to close the sentence."), plain);
    }
}

// A new collection whose text registry holds the article of n paragraphs as
// an RTF text, saved from the rich edit Edit.
class TArticle {
public:
    explicit TArticle(int n)
        : Collection("bench_texts")
        , Texts(*Collection.Db->TextRegistryExt())
    {
        fillArticle(Edit, n);
        Position = Texts.AddMember(QStringLiteral("Article"));
        Texts.SaveRTFToPosition(&Edit, Position);
    }
    TBenchCollection Collection;
    TTextRegistry &Texts;
    QTextEdit Edit;
    int Position = 0;
};

void BM_SaveRichText(benchmark::State &state)
{
    TArticle article(int(state.range(0)));
    for (auto _ : state)
        article.Texts.SaveRTFToPosition(&article.Edit, article.Position);
    state.counters["RTF bytes"] = double(article.Texts.GetSlotData(article.Position));
}
BENCHMARK(BM_SaveRichText)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LoadRichText(benchmark::State &state)
{
    TArticle article(int(state.range(0)));
    QTextEdit shown;
    for (auto _ : state)
        article.Texts.LoadRichEditFromPosition(&shown, article.Position);
    state.counters["characters"] = double(shown.document()->characterCount());
}
BENCHMARK(BM_LoadRichText)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
