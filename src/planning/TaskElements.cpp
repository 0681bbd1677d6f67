#include "planning/TaskElements.h"

#include <utility>

namespace {

TTaskElementWindow *installed = nullptr;

// The program while its element window does not exist (before it is built
// and after it is gone): no task element is made or changed.
class TNoTaskElementWindow : public TTaskElementWindow {
public:
    int AddNewTaskEx(const QString &, double, double) override { return 0; }
    int AddNewTask() override { return 0; }
    void EditElementParameters() override {}
    void DeleteChildless(int) override {}
    bool DismissCurrentTask() override { return false; }
    bool RememberTask() override { return false; }
};

} // namespace

TTaskElementWindow &TaskElementWindow()
{
    static TNoTaskElementWindow absent;
    return installed ? *installed : absent;
}

TTaskElementWindow *SetTaskElementWindow(TTaskElementWindow *window)
{
    return std::exchange(installed, window);
}
