#pragma once
// A collection with a main window that offers the file a test names and
// closes and reopens the collection, and helpers that build elements.
#include "components/ComponentData.h"
#include "components/templates/TransferText.h"
#include "database/CollectionFixture.h"
#include "database/CollectionInvariants.h"
#include "exchange/ExchangeServices.h"
#include "exchange/text/TextExport.h"
#include "exchange/text/TextImport.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

const QString CRLF = QStringLiteral("\r\n");

// The main window of an import: it offers the file the test names and closes
// and reopens the fixture's collection.
class TImportMainWindow : public TCollectionMainWindow {
public:
    explicit TImportMainWindow(std::unique_ptr<TDatabase> &db) : FDb(db) {}
    QString OfferedFile;
    int Closings = 0, Openings = 0;
    QString GetTextFile(QString &) override { return OfferedFile; }
    QString SetTextSaveDialog(const QString &, const QString &) override { return OfferedFile; }
    void CloseOldDatabase() override
    {
        ++Closings;
        if (FDb->Opened())
            FDb->CloseDatabase();
    }
    bool OpenNewDatabase(const QString &path) override
    {
        ++Openings;
        QString p = path;
        return FDb->OpenDatabase(p, false);
    }

private:
    std::unique_ptr<TDatabase> &FDb;
};

class ExchangeFixture : public CollectionFixture {
protected:
    void SetUp() override
    {
        FOldMain = Services().SetMainWindow(&ImportMain);
        ASSERT_TRUE(CreateCollection());
    }
    void TearDown() override
    {
        // Whatever a test imported, the registries give back the names they
        // ordered.
        if (Db)
            ExpectRegistryNameOrders(*Db);
        if (FOldExchange)
            Services().SetExchange(FOldExchange);
        Services().SetMainWindow(FOldMain);
    }
    // The program's own exchange services (its HTML filter) in place of the
    // double, until the test ends.
    void UseProgramsExchange()
    {
        if (!FOldExchange)
            FOldExchange = Services().SetExchange(&FProgramsExchange);
    }

    int Add(int parent, TElementType type, const QString &title)
    {
        const int e = Db->AddNewElement(-1, parent, dmOnNode, type);
        EXPECT_GT(e, 0);
        Db->SetTitle(e, title);
        return e;
    }
    // A title with line breaks (which the title editor would make one line).
    void SetTitleText(int e, const QString &title)
    {
        Db->SetTitlePointer(e, Db->TextRegistry->AddMember(title));
    }
    // Gives the element the components of a component section's lines.
    void SetComponents(int e, QStringList lines)
    {
        // Links are kept as they stand in a text from this collection.
        TTransferSource source;
        source.SourcePath = Db->DatabasePath();
        TTransferSourceScope scope(source);
        TComponentData d(Db.get());
        d.SetParentElement(e);
        d.LoadFromList(lines);
        d.Save(e);
    }
    static QStringList TextComponent(const QString &text, int hyperlink = 0)
    {
        return {"ElementColor=-1",    "ComponentNo=1", "Begin Component #1",
                "Type=Text",          "Cors=(10,20,300,40)", "DisplayAt=255",
                "Hyperlink=" + QString::number(hyperlink), "Text=" + text, "End Component #1"};
    }
    QString File(const QString &name) const { return CollectionsFolder() + u'/' + name; }
    // A file of the bytes in the collections folder; its path.
    QString NewFile(const QString &name, const QByteArray &bytes) const
    {
        const QString file = File(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }
    static QString Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static void Write(const QString &path, const QString &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The import's report.
    QString Report() const { return QString::fromLatin1(FileBytes(Db->DatabasePath() + "/reports/Importing text.txt")); }
    void Import(TTextExportMode mode, const QString &file, int under = 1)
    {
        Doubles.ElementWindow.Element = under;
        ImportMain.OfferedFile = file;
        ImportCollectionText(mode, mode == imTransfer ? file : QString());
        ASSERT_TRUE(Db->Opened());
    }
    QList<int> Children(int parent)
    {
        QList<int> list;
        for (int c = Db->GetFirstChild(parent); c > 0; c = Db->GetNextSibling(c))
            list << c;
        return list;
    }
    TItemInfo Info(int e)
    {
        TItemInfo r;
        Db->GetItemInfo(e, r);
        return r;
    }
    void SetInfo(int e, const std::function<void(TItemInfo &)> &change)
    {
        TItemInfo r = Info(e);
        change(r);
        Db->SetItemInfo(e, r);
    }

    TImportMainWindow ImportMain{Db};
    TMainWindowServices *FOldMain = nullptr;
    TQVExchangeServices FProgramsExchange;
    TExchangeServices *FOldExchange = nullptr;
};
