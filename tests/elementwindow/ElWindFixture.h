#pragma once
// The element window on an open test collection: the window made after the
// collection opened, a history of visited elements with the collection's two
// lists, and helpers that build a small knowledge tree and give elements
// components.
#include "components/ComponentData.h"
#include "contents/ContentsServices.h"
#include "core/WindowMessages.h"
#include "database/CollectionFixture.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "registries/Registry.h"
#include "registries/filespace/Filespace.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QList>
#include <QScrollArea>
#include <deque>
#include <memory>

// The history of visited elements as the element window uses it: a back list
// (most recent first, each element once) and a forward list.
class TListHistory : public THistory {
public:
    TListHistory() : THistory(QString()) {}
    std::deque<int> BackList, AheadList;

    static void push(std::deque<int> &list, int element)
    {
        std::erase(list, element);
        list.push_front(element);
    }
    static int pop(std::deque<int> &list)
    {
        if (list.empty())
            return 0;
        const int e = list.front();
        list.pop_front();
        return e;
    }
    void Order() override
    {
        while (!AheadList.empty()) {
            push(BackList, AheadList.back());
            AheadList.pop_back();
        }
    }
    void AddElement(int element) override
    {
        Order();
        push(BackList, element);
    }
    int Back(int current) override
    {
        const int e = pop(BackList);
        if (current)
            push(AheadList, current);
        if (e)
            push(AheadList, e);
        return e;
    }
    int Ahead() override
    {
        const int e = pop(AheadList);
        if (e)
            push(BackList, e);
        return e;
    }
    void DropAhead() override { pop(AheadList); }
    int BackCount() const override { return int(BackList.size()); }
    int AheadCount() const override { return int(AheadList.size()); }
};

class ElWindFixture : public CollectionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateCollection());
        Db->HistoryQueue = std::make_unique<TListHistory>();
        Form = std::make_unique<TElWindForm>();
        Form->resize(1000, 700);
        W().OnPost = [this](int number, qintptr wParam, qintptr lParam) { Posts << Post{number, wParam, lParam}; };
    }
    void TearDown() override
    {
        Form.reset();
        QCoreApplication::sendPostedEvents();
    }

    TElWind &W() { return Form->Logic(); }
    TListHistory &History() { return static_cast<TListHistory &>(*Db->HistoryQueue); }

    // A new topic, the last child of parent.
    int AddTopic(int parent = 1) { return Db->AddNewElement(-1, parent, dmOnNode, etTopic); }

    // Empty component data of the element with pixel rectangles, to be
    // filled, saved and disposed of by the caller.
    std::unique_ptr<TComponentData> NewElementData(int element)
    {
        auto d = NewComponentData(Db.get());
        d->SetParentElement(element);
        d->SetDefaultElementParameters();
        d->ElementParameters.SetScaleable(false);
        return d;
    }
    // The text a message box or a question shows.
    static QString DialogText(QDialog *d)
    {
        if (auto *box = qobject_cast<QMessageBox *>(d))
            return box->text();
        for (const char *name : {"MsgLabel", "MessageLabel"})
            if (auto *label = d->findChild<QLabel *>(QLatin1String(name)))
                return label->text();
        return QString();
    }

    // Gives the element components of these types (replacing its own), each
    // at a pixel rectangle in a 1000 x 500 area, with the texts given.
    struct TComp {
        TComponentType Type = ctText;
        QString Text;
        TShowTime ShowTime = ShownAlways;
    };
    void GiveComponents(int element, const QList<TComp> &comps)
    {
        auto d = NewElementData(element);
        int n = 0;
        for (const TComp &c : comps) {
            ++n;
            d->CreateNewComponent(n, c.Type);
            d->SetCors(n, 10, 10 + 60 * (n - 1), 300, 50);
            d->SetShowTime(n, c.ShowTime);
            if (!c.Text.isEmpty())
                d->SetText(n, c.Text);
        }
        d->SetModified(true);
        d->Save(element);
        d->DisposeData();
    }

    // A picture file outside the collection, of one colour.
    QString Picture(const QString &name, QSize size)
    {
        const QString path = CollectionsFolder() + QStringLiteral("/outside/") + name;
        QDir().mkpath(QFileInfo(path).path());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // A file outside the collection with these bytes.
    QString Outside(const QString &name, const QByteArray &bytes)
    {
        const QString path = CollectionsFolder() + QStringLiteral("/outside/") + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A script member whose file holds the lines.
    int Script(const QString &name, const QStringList &lines)
    {
        const int posit = Db->ScriptRegistry->AddMemberSlot(name);
        const int slot = Db->ScriptRegistry->SlotFromPosition(posit);
        const QString file = Db->Filespace->GetFileSpaceFile(slot, QStringLiteral("scr"), faPrimaryCreate);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
        return posit;
    }
    // A new topic with components of these types, shown, the first current.
    int ShowComponents(const QList<TComp> &comps)
    {
        const int e = AddTopic();
        GiveComponents(e, comps);
        W().NewElement(e);
        W().TheCurrentComponent = 1;
        return e;
    }

    // The numbers of the messages the window posted to itself.
    struct Post {
        int Number;
        qintptr WParam, LParam;
    };
    QList<Post> Posts;
    bool Posted(int number, qintptr lParam) const
    {
        for (const Post &p : Posts)
            if (p.Number == number && p.LParam == lParam)
                return true;
        return false;
    }

    std::unique_ptr<TElWindForm> Form;
};
