#include "components/ComponentData.h"

bool TemplateOperationRunning = false;

namespace {
TComponentDataMaker &maker()
{
    static TComponentDataMaker installed;
    return installed;
}
} // namespace

QString PredefinedTemplateName(int Template)
{
    static const char *const names[] = {"",        "RTF Item",      "Classic", "Item Picture", "Occlusion",
                                        "RTF Article", "Task",       "Multiple Choice", "Sound item", "Spelling",
                                        "Pronunciation", "Article",  "Article Picture", "Item", "YouTube",
                                        "Sound",   "Video"};
    if (Template < 0 || Template >= int(std::size(names)))
        return QString();
    return QString::fromLatin1(names[Template]);
}

TComponentDataMaker SetComponentDataMaker(TComponentDataMaker newMaker)
{
    TComponentDataMaker previous = std::move(maker());
    maker() = std::move(newMaker);
    return previous;
}

std::unique_ptr<TComponentData> NewComponentData(TDatabase *owner)
{
    if (maker())
        return maker()(owner);
    return std::make_unique<TComponentData>(owner);
}
