// Video codes inside texts.
#include "components/VideoLinks.h"

#include <gtest/gtest.h>

TEST(VideoLinks, ACodeStandsNearTheStartAndClosesSoon)
{
    const struct {
        QString text;
        bool code;
    } cases[] = {
        {QStringLiteral("{QuorvalenYouTube:abc,0:05,1:00,0:00,0}"), true},
        {QStringLiteral("Title {QuorvalenYouTube:abc,0,0}"), true},
        {QString(249, u'x') + QStringLiteral("{QuorvalenYouTube:a,0,0}"), true},  // marker at 250
        {QString(250, u'x') + QStringLiteral("{QuorvalenYouTube:a,0,0}"), false}, // marker at 251
        {QStringLiteral("{QuorvalenYouTube:") + QString(44, u'i') + QStringLiteral(",0,0}"), true}, // "}" at 49
        {QStringLiteral("{QuorvalenYouTube:") + QString(46, u'i') + QStringLiteral(",0,0}"), false}, // at 51
        {QStringLiteral("{QuorvalenYouTube:abc}"), false},                // no ","
        {QStringLiteral("{QuorvalenYouTube:abc,0,0"), false},             // no "}"
        {QStringLiteral("{quorvalenyoutube:abc,0,0}"), false},            // the marker's case
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsYouTubeCode(c.text), c.code) << c.text.toStdString();
}
