#pragma once
// A start of the program while another running copy holds the collection that
// the start would open (a second click on the program's icon, say). That copy
// is asked to come to the front, and this start ends; when it cannot be
// reached, the learner is told that the collection is in use, and this start
// ends all the same. Either way it writes nothing: the collection stays the
// one that the running copy puts back on top of the pick-list, so that it is
// the next start's.
#include <QString>

class TCustomIniFile;

enum class TStartAction {
    Open,                 // nobody else holds the collection: open it as usual
    SwitchToRunningCopy,  // the copy that holds it took the request to come forward
    TellCollectionInUse,  // it is held, and no copy answered
};

struct TStartDecision {
    TStartAction Action = TStartAction::Open;
    // The collection the start asked for (empty when it is to be opened).
    QString Collection;
};

// True when some process holds the collection's file locked: a running copy
// of the program has it open.
bool CollectionInUse(const QString &path);

// The collection last opened (as the settings record it) when the session
// that had it open ended without closing it (a kill, a crash, a power cut):
// its open marker is still there and nothing holds it. Empty otherwise. An
// open collection is off the pick-list, so it is this record that brings the
// learner's course back at the next start.
QString UnclosedCollection(const TCustomIniFile &settings);

// The collection that a start with the command-line argument asks for: the
// argument's; without one, the collection last opened (as the settings record
// it) while a running copy still holds it or when its session did not close
// it, else the first pick-list entry whose file exists (the one that the start
// would open).
QString CollectionOfStart(const QString &argument, const TCustomIniFile &settings);

// What a start with the argument does. A collection held by a running copy
// asks that copy, through its restore channel, to come to the front.
TStartDecision DecideStart(const QString &argument, const TCustomIniFile &settings);
