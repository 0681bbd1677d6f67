// The text registry's rich texts: saving an article of n paragraphs from a
// rich edit into the RTF store (through the codec and the temporary RTF file;
// the text fits its old bytes, so the store does not grow) and showing it in
// a rich edit again. Both grow with the text, not with the store.
#include "BenchSupport.h"

#include "registries/TextRegistry.h"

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

void BM_SaveRichText(benchmark::State &state)
{
    TBenchCollection collection("bench_texts");
    TTextRegistry &texts = *collection.Db->TextRegistryExt();
    QTextEdit edit;
    fillArticle(edit, int(state.range(0)));
    const int position = texts.AddMember(QStringLiteral("Article"));
    texts.SaveRTFToPosition(&edit, position);
    for (auto _ : state)
        texts.SaveRTFToPosition(&edit, position);
    state.counters["RTF bytes"] = double(texts.GetSlotData(position));
}
BENCHMARK(BM_SaveRichText)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LoadRichText(benchmark::State &state)
{
    TBenchCollection collection("bench_texts");
    TTextRegistry &texts = *collection.Db->TextRegistryExt();
    QTextEdit edit;
    fillArticle(edit, int(state.range(0)));
    const int position = texts.AddMember(QStringLiteral("Article"));
    texts.SaveRTFToPosition(&edit, position);
    QTextEdit shown;
    for (auto _ : state)
        texts.LoadRichEditFromPosition(&shown, position);
    state.counters["characters"] = double(shown.document()->characterCount());
}
BENCHMARK(BM_LoadRichText)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
