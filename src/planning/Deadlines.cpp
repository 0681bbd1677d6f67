/*
 * Turns a task's value and time into a priority and lets the deadline function lower it.
 * TaskPriority limits the inputs, divides, and passes the quotient to ApplyDeadlineFunction, which
 * picks the curve and never answers above that quotient. The curves read the clock themselves, so
 * the same task can score differently from one call to the next. DeadlinePriority and
 * DefaultHalfTime work on the dates alone and write through their reference arguments.
 */
#include "planning/Deadlines.h"

#include "core/Messages.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The floating-point faults the checks stand in for.
double checked(double x)
{
    if (!std::isfinite(x))
        throw std::domain_error("floating-point fault");
    return x;
}

} // namespace

double TaskPriority(TTaskParams &t)
{
    // Raising Time first keeps the division off zero: a time of 0 counts as 1/60, so a value of
    // 600 gives 36000.
    if (t.Time < MinTaskTime)
        t.Time = MinTaskTime;
    if (t.Value > MaxTaskValue)
        t.Value = MaxTaskValue;
    double p = t.Value / t.Time;
    if (t.Func != dfNone && t.Func != dfIgnore) {
        try {
            p = checked(ApplyDeadlineFunction(t.Func, p, t.Deadline, t.HalfTime));
        } catch (...) {
            ErrorMsg(QStringLiteral("Error computing priority"));
            return t.Value / t.Time;
        }
    }
    if (p > MaxTaskPriority)
        p = MaxTaskPriority;
    // Comes after the deadline function, so a task without a value gets the top priority even
    // where dfPostDate has just answered 0.
    if (t.Value == 0)
        p = MaxTaskPriority;
    return p;
}

double ApplyDeadlineFunction(TDeadlineFunction func, double p, TDateTime deadline, TDateTime halfTime)
{
    try {
        // Starting from p leaves the priority unchanged for a func value outside the cases.
        double r = p;
        switch (func) {
        case dfStandard: r = StandardDeadlinePriority(p, deadline, halfTime); break;
        case dfPostDate: r = PostDatePriority(p, deadline); break;
        case dfDecline:
        case dfPostDateDecline: r = DeclinePriority(p, deadline, halfTime); break;
        case dfNone:
        case dfIgnore: return p;
        }
        return std::min(checked(r), p);
    } catch (...) {
        ErrorMsg(QStringLiteral("Error computing deadline priority"));
        return p;
    }
}

double StandardDeadlinePriority(double p, TDateTime deadline, TDateTime halfTime)
{
    try {
        if (deadline == 0)
            return p;
        const TDateTime now = Now();
        if (now >= deadline)
            return p;
        // An equal or later half-time would make h zero or negative, and x + h could then reach
        // zero.
        if (halfTime >= deadline) {
            ErrorMsg(QStringLiteral("Halftime exceeds the deadline"));
            return p;
        }
        // With p = 100 and the half-time 10 days before the deadline, 30 days ahead gives 100 * 10
        // / 40 = 25, the half-time itself gives 50, and the result nears 100 as x shrinks.
        const double x = deadline - now;
        const double h = deadline - halfTime;
        return checked(p * h / (x + h));
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot compute deadline priority"));
        return p;
    }
}

double PostDatePriority(double p, TDateTime deadline)
{
    return Now() >= deadline ? p : 0;
}

double DeclinePriority(double p, TDateTime deadline, TDateTime halfTime)
{
    try {
        if (deadline == 0)
            return p;
        if (halfTime <= deadline) {
            ErrorMsg(QStringLiteral("Halftime preceeds the deadline"));
            return p;
        }
        const TDateTime now = Now();
        if (now < deadline)
            return p;
        // Mirror of the standard curve: with h = 10 days, p = 100 falls to 50 at the half-time and
        // to 25 after 30 days.
        const double x = now - deadline;
        const double h = halfTime - deadline;
        return checked(p * h / (x + h));
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot compute decline priority"));
        return p;
    }
}

bool DeadlinePriority(TDateTime &deadline, TDateTime &halfTime, TDeadlineFunction func)
{
    const TDateTime oldDeadline = deadline, oldHalfTime = halfTime;
    switch (func) {
    case dfNone:
        deadline = 0;
        halfTime = 0;
        break;
    case dfStandard:
        // The test for 0 keeps an unset deadline from pulling the half-time down to -1.
        if (deadline != 0 && halfTime > deadline - 1)
            halfTime = deadline - 1;
        break;
    case dfPostDate:
        halfTime = 0;
        break;
    case dfDecline: {
        deadline = 0;
        const TDateTime tomorrow = Date() + 1;
        if (halfTime < tomorrow)
            halfTime = tomorrow;
        break;
    }
    case dfPostDateDecline:
        if (deadline != 0 && halfTime < deadline + 1)
            halfTime = deadline + 1;
        break;
    case dfIgnore:
        break;
    default:
        ErrorMsg(QStringLiteral("Error adjusting deadline"));
        return false;
    }
    return deadline != oldDeadline || halfTime != oldHalfTime;
}

void DefaultHalfTime(TDateTime &halfTime, TDeadlineFunction func, TDateTime deadline)
{
    const TDateTime today = Date();
    switch (func) {
    case dfStandard:
        // Half of the way to the deadline in whole days: 10 days ahead gives today + 5. For a
        // deadline tomorrow the limit below gives today.
        halfTime = today + static_cast<double>(Round((deadline - today) / 2));
        if (halfTime > deadline - 1)
            halfTime = deadline - 1;
        break;
    case dfPostDate:
        halfTime = 0;
        break;
    case dfPostDateDecline:
        // As far behind the deadline as the deadline is from today; a deadline already past would
        // put it too early, hence the limit.
        halfTime = today + 2 * (deadline - today);
        if (halfTime < deadline + 1)
            halfTime = deadline + 1;
        break;
    case dfNone:
    case dfDecline:
    case dfIgnore:
        break;
    default:
        ErrorMsg(QStringLiteral("Error computing default half-time"));
    }
}
