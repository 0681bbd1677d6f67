#pragma once
// The collection an import target works on: a new collection in a temporary
// folder made as the tests make theirs (recording service doubles, a fixed
// clock, a recorder that answers every box), with a main window that offers
// the file an import asks for and closes and reopens the collection. It lives
// for one input; Check() runs the collection's invariant checks.
#include "exchange/ExchangeFixture.h"

class TFuzzCollection : public ExchangeFixture {
public:
    TFuzzCollection();
    ~TFuzzCollection() override;

    TDatabase &Db() { return *ExchangeFixture::Db; }
    // Writes the input as a file beside the collection; its path.
    QString PutFile(const QString &name, const QByteArray &bytes) const;
    // Offers the file to the next import that asks for one.
    void Offer(const QString &file) { ImportMain.OfferedFile = file; }
    // The element window's element (where imports go).
    void SetCurrentElement(int element) { Doubles.ElementWindow.Element = element; }
    int AddElement(int parent, TElementType type, const QString &title) { return Add(parent, type, title); }
    void SetElementComponents(int element, const QStringList &lines) { SetComponents(element, lines); }
    static QStringList TextComponentLines(const QString &text) { return TextComponent(text); }
    // A few elements as the seeds' writers need them: a topic with an
    // article, items with a question and an answer (one under the topic),
    // and an item memorized with its first repetition. Their numbers.
    QList<int> AddSamples();
    // The bytes of a file (empty when it cannot be read).
    static QByteArray Bytes(const QString &path) { return FileBytes(path); }
    // The collection's invariants, and the priority queue of its live elements.
    void Check();
    bool Opened() const { return ExchangeFixture::Db && ExchangeFixture::Db->Opened(); }

private:
    void TestBody() override {}
};
