#pragma once
// Test fixtures of the HTML component: a component on a stand-in element
// window (the recording element-window double exists and owns that widget),
// with the browser's version known, and the process-wide values the
// component reads put back after each test. WebCollectionFixture adds an open
// collection (text registry, temporary folder).
#include "components/web/LoadPump.h"
#include "components/web/Web.h"
#include "core/SystemInfo.h"
#include "database/CollectionFixture.h"
#include "database/CollectionSettings.h"
#include "platform/EventHold.h"
#include "platform/web/WebBridge.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// Records the key presses and the program's messages that reach it.
class TMessageTarget : public QWidget {
public:
    QStringList Seen;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            Seen << QStringLiteral("key");
            return true;
        }
        if (e->type() >= QEvent::User && e->type() <= QEvent::User + 74) {
            Seen << QStringLiteral("msg:%1").arg(static_cast<TWindowMessage *>(e)->Number());
            return true;
        }
        return QWidget::event(e);
    }
};

// One component on one window, and the values it changes.
class TWebScene {
public:
    explicit TWebScene(TRecordingElementWindow &window)
        : FWindow(window), FOldSettings(SettingsInForce), FOldIE(IEVersion), FOldSlice(PumpSlice)
    {
        FWindow.Present = true;
        FWindow.Owner = &ElementWindow;
        if (FWindow.Element == 0)
            FWindow.Element = 1;
        IEVersion = 102;
        SearchText1.clear();
        SearchText2.clear();
        Web = std::make_unique<TWeb>();
        Web->resize(400, 300);
        Web->Tag = 1;
        Web->TheParentForm = &ElementWindow;
    }
    ~TWebScene()
    {
        Web.reset();
        SettingsInForce = FOldSettings;
        IEVersion = FOldIE;
        PumpSlice = FOldSlice;
        SearchText1.clear();
        SearchText2.clear();
        FWindow.Owner = nullptr;
    }

    // Shows body as the whole document's body (the component edits nothing).
    void Show(const QString &body)
    {
        Web->SetHTMLText(QStringLiteral("<html><head></head><body>") + body + QStringLiteral("</body></html>"));
    }
    // Runs a script of the program's world in the document.
    QVariant Js(const QString &body) { return Web->Page()->Call(body); }
    QString Border() { return Js(QStringLiteral("return window.__qvWeb.border();")).toString(); }

    QWidget ElementWindow;
    std::unique_ptr<TWeb> Web;

private:
    TRecordingElementWindow &FWindow;
    TSettingsInForce FOldSettings;
    double FOldIE;
    int FOldSlice;
};

class WebFixture : public ::testing::Test {
protected:
    TServiceDoubles Doubles;
    TMessageRecorder Messages;
    TWebScene Scene{Doubles.ElementWindow};
    TWeb &Web = *Scene.Web;
};

class WebCollectionFixture : public CollectionFixture {
protected:
    void SetUp() override { ASSERT_TRUE(CreateCollection()); }
    TWebScene Scene{Doubles.ElementWindow};
    TWeb &Web = *Scene.Web;
};
