// The program's own tests run on a learner's screen: 1,280 x 1,024 pixels
// (the offscreen platform's own screen is 800 x 800), its windows framed;
// QV_LEARNER_SCREEN names another screen's description (laptop.json: a
// laptop's 1,366 x 768 pixels), for the tests of windows on that screen.
// Chosen before the application starts, unless the tests run on another
// platform (a real display, for pictures).
#include <QByteArray>
#include <QtGlobal>

namespace {

[[maybe_unused]] const bool LearnerScreen = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray screen = qEnvironmentVariableIsEmpty("QV_LEARNER_SCREEN") ? QByteArray(QV_LEARNER_SCREEN)
                                                                               : qgetenv("QV_LEARNER_SCREEN");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screen);
    return true;
}();

} // namespace
