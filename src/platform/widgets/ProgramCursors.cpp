/*
 * Maps cursor numbers to Qt shapes in one stateless switch; unlisted numbers fall through to
 * default.
 */
#include "platform/widgets/ProgramCursors.h"

Qt::CursorShape CustomCursorShape(int Id)
{
    switch (Id) {
    case 32:
    case SoundCursor:
        return Qt::PointingHandCursor;
    case 238:
        return Qt::ForbiddenCursor;
    default:
        return Qt::ArrowCursor;
    }
}
